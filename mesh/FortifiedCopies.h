#pragma once
// The routing of lib3ds's fortified string copies to the plain ones that the address
// sanitizer checks (FortifiedCopies.cpp).

// Copies routed so far in this process.
extern int g_RoutedStringCopies;
