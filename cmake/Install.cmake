# Installation and the Debian package: the program and its mesh reader under bin/, its data (paint.cg,
# the GPU programs, the glyph sheet and the bundled model) under share/quiltmap/,
# where the program finds it beside its bin/ folder.

set(QUILTMAP_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/quiltmap)
install(TARGETS quiltmap quiltmap-reader RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/paint.cg DESTINATION ${QUILTMAP_INSTALL_DATA})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/cg/ DESTINATION ${QUILTMAP_INSTALL_DATA}/cg
        FILES_MATCHING PATTERN "*.cg")
install(FILES ${PROJECT_SOURCE_DIR}/models/knot.mesh DESTINATION ${QUILTMAP_INSTALL_DATA}/models)
install(FILES ${PROJECT_SOURCE_DIR}/default.tga DESTINATION ${QUILTMAP_INSTALL_DATA})

# cpack -G DEB: the dependencies are those of the shared libraries the program links
# (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME quiltmap)
set(CPACK_PACKAGE_VENDOR "Quiltmap")
set(CPACK_PACKAGE_CONTACT "Quiltmap developers <quiltmap@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Paints colour onto triangle meshes without texture coordinates")
set(CPACK_PACKAGE_DESCRIPTION
    "Quiltmap samples a mesh with rays, builds an adaptive octree of tiles over it and
paints on its surface with a spherical brush, one GPU pass per stroke. It reads .3ds,
its own .mesh format and the formats of the Open Asset Import Library, and exports
the painted mesh as PLY with a colour per vertex.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
include(CPack)
