/*
 * Runs the extension loader against a fake driver, so no GL context or window system is needed.
 * The fixture puts four fake hooks into zeph::driver(), and the file's globals decide what they
 * answer. A test sets those globals, constructs plugins on a registry, and then loads one plugin
 * or runs zephInit over them all. It judges the outcome by return values, by the exact text on
 * standard error, and by whether the global gl pointers still hold their stubs or now hold the
 * fake entry point. Paths that end the program are checked through death tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "zeph/Driver.h"
#include "zeph/Zeph.h"

namespace {

// The fake driver: an extension string, an optional WGL string, and entry points that
// exist unless listed as absent.
std::string g_GlExtensions;
// False makes the GL string hook return null, which the loader takes as no current context; an
// empty string means a context without extensions.
bool g_HasContext = true;
std::string g_WglExtensions;
// Names the address hook answers with null, as a driver does that lacks the entry point.
std::set<std::string> g_Absent;

// The pointer refers to the global string, so a test must set that string before loading and leave
// it alone meanwhile.
const char* fakeGlExtensions() { return g_HasContext ? g_GlExtensions.c_str() : nullptr; }
const char* fakeWglExtensions() { return g_WglExtensions.c_str(); }
void fakeEntryPoint() {}
// Present names share one address, so a test can tell that a pointer was filled from the driver,
// but not which name was asked for.
zeph::zephProc fakeProcAddress(const char* name) {
  return g_Absent.count(name) != 0 ? nullptr : &fakeEntryPoint;
}
// Writes to standard error, so that a death test can match the box together with the report. The
// text follows its title on a new line and must bring its own final newline for BOX END to stand
// alone.
void fakeErrorBox(const char* title, const char* text) {
  std::fprintf(stderr, "BOX <%s>\n%sBOX END\n", title, text);
}

// Pointers are constant-initialised to their stubs, so these reads see the stubs.
const auto kDrawBuffersStub = glDrawBuffersARB;
const auto kTexSubImage3DStub = glTexSubImage3DEXT;

bool pointsAtFake(zeph::zephProc pointer) { return pointer == &fakeEntryPoint; }
template <class Pointer>
zeph::zephProc generic(Pointer pointer) {
  // The gl pointers have differing signatures; the cast brings them to one type for comparison
  // only, and the result must not be called.
  return reinterpret_cast<zeph::zephProc>(pointer);
}

// The banner zephInit writes before anything else; the expected reports are built from it and must
// match to the byte.
const char kHeader[] = "\n-=-=-=-=-=-=-=-=-=-=-=-=-\n      zeph v1.80\n-=-=-=-=-=-=-=-=-=-=-=-=-\n";
const char kFooter[] = "-=-=-=-=-=-=-=-=-=-=-=-=-\n\n\n";

// Each test gets a new fixture object and so an empty registry, while the driver hooks and the
// globals outlive it and have to be reset by hand.
class ZephTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Saved = zeph::driver();
    // The order is that of the driver's fields: GL string, WGL string, entry point lookup, error
    // box.
    zeph::driver() = {&fakeGlExtensions, &fakeWglExtensions, &fakeProcAddress, &fakeErrorBox};
    g_GlExtensions.clear();
    g_HasContext = true;
    g_WglExtensions.clear();
    g_Absent.clear();
  }
  // Runs even after a failed assertion, so a hook changed by one test does not leak into the next.
  void TearDown() override { zeph::driver() = m_Saved; }

  zeph::zephRegistry m_Registry;
  zeph::zephDriver m_Saved;
};

using ZephDeathTest = ZephTest;

// A plugin with a chosen load result that counts its virtual loads.
class CountingPlugin : public zeph::zephPlugin {
 public:
  CountingPlugin(bool required, bool result, zeph::zephRegistry& registry)
      : zephPlugin(required), m_Result(result) {
    // The name is fixed, so a second instance on the same registry links to the first.
    registerAs("GL_TEST_counting", registry);
  }
  bool load() override {
    // Counts calls that reach this override, which shows whether loadOnce used the plugin itself
    // or its master.
    ++m_Loads;
    return m_Result;
  }
  bool m_Result;
  int m_Loads = 0;
};

TEST_F(ZephTest, BasePluginIsUnnamedAndLoads) {
  zeph::zephPlugin plugin(false);
  EXPECT_EQ(plugin.name(), "[unknown]");
  EXPECT_TRUE(plugin.load());
  // Calling load() directly leaves no trace; the mark is set by loadOnce().
  EXPECT_FALSE(plugin.tried());
}

// The shared flag is the OR of both requests: with first optional and second required, both report
// required, so declaration order cannot weaken a requirement.
TEST_F(ZephTest, LaterPluginLinksToTheFirstAndSharesTheRequiredFlag) {
  struct Case {
    bool firstRequired, secondRequired, expected;
  };
  for (const Case c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true},
                       Case{true, true, true}}) {
    // A registry per case, because a leftover plugin of the same name would become the master of
    // `first`.
    zeph::zephRegistry registry;
    zeph::zephPlugin_GL_ARB_draw_buffers first(c.firstRequired, registry);
    zeph::zephPlugin_GL_ARB_draw_buffers second(c.secondRequired, registry);
    // The second plugin gets no entry of its own; only its master link ties it to the registry.
    ASSERT_EQ(registry.plugins().size(), 1u);
    EXPECT_EQ(registry.plugins().at("GL_ARB_draw_buffers"), &first);
    EXPECT_EQ(first.master(), nullptr);
    EXPECT_EQ(second.master(), &first);
    EXPECT_EQ(first.required(), c.expected) << c.firstRequired << c.secondRequired;
    EXPECT_EQ(second.required(), c.expected) << c.firstRequired << c.secondRequired;
  }
}

TEST_F(ZephTest, LinkedPluginTakesItsMastersResultAndLoadsOnce) {
  for (const bool result : {true, false}) {
    zeph::zephRegistry registry;
    CountingPlugin master(false, result, registry);
    // The linked plugin would give the opposite result, so an answer from its own load() would
    // show at once.
    CountingPlugin linked(false, !result, registry);
    // Loading starts at the linked plugin, which must pass the request on to a master not tried
    // yet.
    EXPECT_EQ(linked.loadOnce(), result);
    EXPECT_TRUE(master.tried());
    EXPECT_EQ(master.loadOnce(), result);
    EXPECT_EQ(linked.loadOnce(), result);
    // Three loadOnce() calls were made, yet the master loaded once and the linked plugin not at
    // all. This holds for a failed load too: failure is remembered, not retried.
    EXPECT_EQ(master.m_Loads, 1);
    EXPECT_EQ(linked.m_Loads, 0);
    EXPECT_EQ(master.loaded(), result);
    EXPECT_EQ(linked.loaded(), result);
  }
}

TEST_F(ZephTest, ExtensionStringMatchesWholeNames) {
  struct Case {
    const char* extensions;
    const char* name;
    bool expected;
  };
  // A name must match at both ends. In the third case the longer _blend name comes first, so the
  // search has to go on after a false hit. In the fifth, the name sought is the tail of
  // WGL_NV_float_buffer, so the start of the word counts as well. A null string contains nothing.
  const Case cases[] = {
      {"GL_ARB_draw_buffers", "GL_ARB_draw_buffers", true},
      {"GL_A GL_ARB_draw_buffers GL_B", "GL_ARB_draw_buffers", true},
      {"GL_ARB_draw_buffers_blend GL_ARB_draw_buffers ", "GL_ARB_draw_buffers", true},
      {"GL_ARB_draw_buffers_blend", "GL_ARB_draw_buffers", false},
      {"WGL_NV_float_buffer", "GL_NV_float_buffer", false},
      {"", "GL_EXT_texture3D", false},
      {nullptr, "GL_EXT_texture3D", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zeph::containsExtension(c.extensions, c.name), c.expected)
        << (c.extensions != nullptr ? c.extensions : "(null)") << " / " << c.name;
  }
}

TEST_F(ZephTest, UnadvertisedExtensionFailsAndKeepsItsStubs) {
  // Every entry point has an address, as on Mesa, but the string lacks the name.
  g_GlExtensions = "GL_ARB_draw_buffers_blend GL_EXT_texture3D";
  // Only a longer name with the same beginning is advertised, so the available addresses must not
  // be taken.
  zeph::zephPlugin_GL_ARB_draw_buffers plugin(false, m_Registry);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(plugin.loadOnce());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(plugin.unadvertised());
  EXPECT_TRUE(glDrawBuffersARB == kDrawBuffersStub);
}

TEST_F(ZephTest, UnadvertisedExtensionWithMissingEntryPointFailsSilently) {
  // The extension string is still empty from SetUp. The missing entry point gives no warning here,
  // unlike in the next test, where the extension is advertised.
  g_Absent = {"glTexSubImage3DEXT"};
  zeph::zephPlugin_GL_EXT_texture3D plugin(false, m_Registry);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(plugin.loadOnce());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ZephTest, AdvertisedExtensionWithMissingEntryPointWarnsAndLoads) {
  g_GlExtensions = "GL_ARB_multitexture GL_EXT_texture3D";
  g_Absent = {"glTexSubImage3DEXT"};
  zeph::zephPlugin_GL_EXT_texture3D plugin(false, m_Registry);
  testing::internal::CaptureStderr();
  // A gap in an advertised extension is not a failure: the entry points found are installed and
  // the missing one keeps its stub.
  EXPECT_TRUE(plugin.loadOnce());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "       WARNING - GL_EXT_texture3D - glTexSubImage3DEXT not in this driver !\n");
  EXPECT_TRUE(pointsAtFake(generic(glTexImage3DEXT)));
  EXPECT_TRUE(glTexSubImage3DEXT == kTexSubImage3DStub);
}

TEST_F(ZephTest, EntryPointsComeFromTheDriverInOrder) {
  g_GlExtensions = "GL_EXT_framebuffer_object";
  zeph::zephPlugin_GL_EXT_framebuffer_object plugin(false, m_Registry);
  EXPECT_TRUE(plugin.loadOnce());
  EXPECT_TRUE(pointsAtFake(generic(glGenFramebuffersEXT)));
  EXPECT_TRUE(pointsAtFake(generic(glGenerateMipmapEXT)));
  const zeph::zephEntryPointList& list = zeph::kEntryPoints_GL_EXT_framebuffer_object;
  // Fatal on mismatch, since entries[16] below is the last valid index of a list of 17.
  ASSERT_EQ(list.count, 17);
  EXPECT_STREQ(list.entries[0].name, "glIsRenderbufferEXT");
  EXPECT_STREQ(list.entries[16].name, "glGenerateMipmapEXT");
}

TEST_F(ZephTest, ExtensionsWithoutEntryPointsFollowTheirString) {
  using Factory = std::unique_ptr<zeph::zephPlugin> (*)(zeph::zephRegistry&);
  // One row per plugin and driver state. A GL name is sought in the GL string and
  // WGL_NV_float_buffer in the WGL string, so finding it in the GL string alone does not help. The
  // ARB float name does not stand in for the ATI one. The last two plugins fail although their
  // names are advertised.
  struct Case {
    const char* name;
    // The lambdas capture nothing, which is what lets them convert to this plain function pointer.
    Factory make;
    const char* gl;
    const char* wgl;  // null: no WGL at all
    bool expected;
  };
  const Case cases[] = {
      {"GL_ARB_texture_float",
       [](zeph::zephRegistry& r) -> std::unique_ptr<zeph::zephPlugin> {
         return std::make_unique<zeph::zephPlugin_GL_ARB_texture_float>(false, r);
       },
       "GL_EXT_texture3D GL_ARB_texture_float", "", true},
      {"GL_ATI_texture_float",
       [](zeph::zephRegistry& r) -> std::unique_ptr<zeph::zephPlugin> {
         return std::make_unique<zeph::zephPlugin_GL_ATI_texture_float>(false, r);
       },
       "GL_ARB_texture_float", "", false},
      {"WGL_NV_float_buffer",
       [](zeph::zephRegistry& r) -> std::unique_ptr<zeph::zephPlugin> {
         return std::make_unique<zeph::zephPlugin_WGL_NV_float_buffer>(false, r);
       },
       "GL_NV_float_buffer", "WGL_ARB_pbuffer WGL_NV_float_buffer", true},
      {"WGL_NV_float_buffer",
       [](zeph::zephRegistry& r) -> std::unique_ptr<zeph::zephPlugin> {
         return std::make_unique<zeph::zephPlugin_WGL_NV_float_buffer>(false, r);
       },
       "GL_NV_float_buffer WGL_NV_float_buffer", nullptr, false},
      {"WGL_ARB_pbuffer",
       [](zeph::zephRegistry& r) -> std::unique_ptr<zeph::zephPlugin> {
         return std::make_unique<zeph::zephPlugin_WGL_ARB_pbuffer>(false, r);
       },
       "", "WGL_ARB_pbuffer", false},
      {"WGL_ARB_pixel_format",
       [](zeph::zephRegistry& r) -> std::unique_ptr<zeph::zephPlugin> {
         return std::make_unique<zeph::zephPlugin_WGL_ARB_pixel_format>(false, r);
       },
       "", "WGL_ARB_pixel_format", false},
  };
  for (const Case& c : cases) {
    zeph::zephRegistry registry;
    g_GlExtensions = c.gl;
    // A std::string cannot be assigned from null, so the missing WGL is expressed by the hook
    // below and the string is merely emptied.
    g_WglExtensions = c.wgl != nullptr ? c.wgl : "";
    // Set in every round, because the row without WGL would otherwise leave the hook null for the
    // rows after it.
    zeph::driver().wglExtensions = c.wgl != nullptr ? &fakeWglExtensions : nullptr;
    const std::unique_ptr<zeph::zephPlugin> plugin = c.make(registry);
    EXPECT_EQ(plugin->name(), c.name);
    EXPECT_EQ(plugin->loadOnce(), c.expected) << c.name << " with " << c.gl;
  }
}

// All eighteen, registered out of order; the texture plugin twice, once required.
std::vector<std::unique_ptr<zeph::zephPlugin>> registerAll(zeph::zephRegistry& r) {
  // The caller must keep the result alive while it uses the registry, which holds plain pointers
  // to these plugins.
  std::vector<std::unique_ptr<zeph::zephPlugin>> all;
  all.push_back(std::make_unique<zeph::zephPlugin_WGL_NV_float_buffer>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_GL_EXT_texture3D>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_GL_NV_texture_shader2>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_GL_ARB_vertex_shader>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_WGL_ARB_pixel_format>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_GL_ARB_draw_buffers>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_GL_ATI_texture_float>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_GL_ARB_vertex_program>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_GL_ARB_half_float_pixel>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_WGL_ARB_pbuffer>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_GL_ARB_multitexture>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_GL_EXT_framebuffer_object>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_GL_ARB_fragment_shader>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_GL_NV_float_buffer>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_GL_ARB_occlusion_query>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_GL_ARB_texture_float>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_GL_ARB_vertex_buffer_object>(false, r));
  all.push_back(std::make_unique<zeph::zephPlugin_GL_ARB_shader_objects>(false, r));
  // The nineteenth plugin but not a nineteenth name: it links to the optional one above and makes
  // that required, so the report shows a single line marked (required).
  all.push_back(std::make_unique<zeph::zephPlugin_GL_EXT_texture3D>(true, r));
  return all;
}

// The fifteen GL names; the three WGL plugins depend on the other string.
const char kAllGl[] =
    "GL_ARB_draw_buffers GL_ARB_fragment_shader GL_ARB_half_float_pixel "
    "GL_ARB_multitexture GL_ARB_occlusion_query GL_ARB_shader_objects "
    "GL_ARB_texture_float GL_ARB_vertex_buffer_object GL_ARB_vertex_program "
    "GL_ARB_vertex_shader GL_ATI_texture_float GL_EXT_framebuffer_object "
    "GL_EXT_texture3D GL_NV_float_buffer GL_NV_texture_shader2";

TEST_F(ZephTest, ReportListsEveryPluginInNameOrder) {
  g_GlExtensions = kAllGl;
  g_WglExtensions = "WGL_NV_float_buffer";
  // Held to the end of the test, since the loop over the registry still reads the plugins.
  const auto all = registerAll(m_Registry);
  testing::internal::CaptureStderr();
  zephInit(m_Registry);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(kHeader) +
                                                        "-> initializing extensions\n"
                                                        "[ OK ] GL_ARB_draw_buffers\n"
                                                        "[ OK ] GL_ARB_fragment_shader\n"
                                                        "[ OK ] GL_ARB_half_float_pixel\n"
                                                        "[ OK ] GL_ARB_multitexture\n"
                                                        "[ OK ] GL_ARB_occlusion_query\n"
                                                        "[ OK ] GL_ARB_shader_objects\n"
                                                        "[ OK ] GL_ARB_texture_float\n"
                                                        "[ OK ] GL_ARB_vertex_buffer_object\n"
                                                        "[ OK ] GL_ARB_vertex_program\n"
                                                        "[ OK ] GL_ARB_vertex_shader\n"
                                                        "[ OK ] GL_ATI_texture_float\n"
                                                        "[ OK ] GL_EXT_framebuffer_object\n"
                                                        "[ OK ] GL_EXT_texture3D (required)\n"
                                                        "[ OK ] GL_NV_float_buffer\n"
                                                        "[ OK ] GL_NV_texture_shader2\n"
                                                        "[FAIL] WGL_ARB_pbuffer\n"
                                                        "[FAIL] WGL_ARB_pixel_format\n"
                                                        "[ OK ] WGL_NV_float_buffer\n" +
                                                        kFooter);
  // Failed plugins count as tried too, so the two WGL failures did not stop the run.
  for (const auto& entry : m_Registry.plugins()) EXPECT_TRUE(entry.second->tried()) << entry.first;
}

TEST_F(ZephTest, EmptyRegistryTellsHowToDeclare) {
  testing::internal::CaptureStderr();
  // The fake context exists with an empty string, so the run gets past the context check and then
  // returns normally.
  zephInit(m_Registry);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string(kHeader) +
                "-> No Plugin loaded: you have to use ZEPH_LOAD or ZEPH_REQUIRE before using "
                "extensions.\n" +
                kFooter);
}

TEST_F(ZephDeathTest, MissingRequiredExtensionShowsTheReportAndExits) {
  // The trailing x makes the second name a different extension, so the required plugin fails while
  // the optional one loads.
  g_GlExtensions = "GL_EXT_framebuffer_object GL_EXT_texture3Dx";
  zeph::zephPlugin_GL_EXT_texture3D texture(true, m_Registry);
  zeph::zephPlugin_GL_EXT_framebuffer_object framebuffer(false, m_Registry);
  // The statement runs in a child process, so the exit does not end the test program. The pattern
  // expects the plugin lines twice, on standard error and again in the box.
  EXPECT_EXIT(zephInit(m_Registry), testing::ExitedWithCode(255),
              "\\[ OK \\] GL_EXT_framebuffer_object\n"
              "\\[FAIL\\] GL_EXT_texture3D \\(required\\)\n"
              "Failed to load at least one required extension !\n"
              "BOX <Sorry, Zeph cannot find required extensions>\n"
              "\\[ OK \\] GL_EXT_framebuffer_object\n"
              "\\[FAIL\\] GL_EXT_texture3D \\(required\\)\n"
              "BOX END\n$");
}

TEST_F(ZephDeathTest, NoContextEndsTheProgram) {
  g_HasContext = false;
  // The registry is empty as well, yet the hint about declaring plugins does not appear: the
  // context is checked first, right after the banner.
  EXPECT_EXIT(zephInit(m_Registry), testing::ExitedWithCode(255),
              "zeph v1.80\n-=-=-=-=-=-=-=-=-=-=-=-=-\n"
              "OpenGL should be initialized before calling zephInit\\(\\) !\n$");
}

TEST_F(ZephDeathTest, CallThroughFailedExtensionEndsTheProgram) {
  g_GlExtensions = "GL_EXT_texture3D";
  zeph::zephPlugin_GL_ARB_draw_buffers drawBuffers(false, m_Registry);
  zeph::zephPlugin_GL_EXT_texture3D texture(true, m_Registry);
  testing::internal::CaptureStderr();
  // Runs in the test process and must return: the plugin that fails is optional and the required
  // one is advertised.
  zephInit(m_Registry);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[FAIL] GL_ARB_draw_buffers\n"),
            std::string::npos);
  const GLenum buffer = GL_COLOR_ATTACHMENT0_EXT;
  // The pointer still holds its stub, which names extension and function and then exits. The
  // pattern is anchored at both ends, so the child may write nothing else.
  EXPECT_EXIT(glDrawBuffersARB(1, &buffer), testing::ExitedWithCode(255),
              "^FATAL: Extension GL_ARB_draw_buffers was not loaded or is not fully "
              "available\\.\n=> cannot use glDrawBuffersARB\\.\n$");
}

}  // namespace
