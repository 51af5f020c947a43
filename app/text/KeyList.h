#pragma once
// Every key of the program in groups: the list key h shows over the normal view and
// --help prints.
#include <string>

struct KeyEntry {
  const char* keys;
  const char* action;
};

struct KeyGroup {
  const char* title;
  const KeyEntry* entries;
  int count;
};

// The groups in the order they are listed.
extern const KeyGroup kKeyGroups[];
extern const int kKeyGroupCount;

// The list as text: each group's title line, then a line per entry (keys in a column
// 14 wide, then the action), a blank line between groups.
std::string keyListText();

// Draws the list over the screen frame (set by the caller) in two columns on a dark
// panel, with g_Font. Needs the text resources of start-up.
void drawKeyList();
