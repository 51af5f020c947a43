/*
 * Draws a settings panel along the right edge of the window with ImGui and decides which mouse and
 * key events it keeps from the view. init puts filters in front of the shell's handlers, and an
 * event the panel declines goes on to the handler saved behind them. Mouse state goes straight
 * into ImGui's io, while keys wait in m_Keys until draw hands them out, frame by frame. The
 * sections write changes straight to the brush and the paint map, but file commands wait for a
 * timer after the frame.
 */
#include "app/panel/Panel.h"

#include <GL/freeglut.h>
#include <backends/imgui_impl_glut.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/Application.h"
#include "app/commands/Commands.h"
#include "app/commands/PaintExport.h"
#include "app/commands/Restart.h"
#include "app/input/ViewManipulator.h"
#include "app/startup/ModelChooser.h"
#include "app/text/BrushStatus.h"
#include "vantor/SimpleUI/SimpleUI.h"

namespace UI = Vantor::SimpleUI;

namespace {

// The shell's slots as the view manipulator filled them, behind the panel's filters.
UI::ButtonHandler s_Button = &UI::Ignore::button;
UI::MotionHandler s_Motion = &UI::Ignore::motion;
UI::KeyHandler s_KeyDown = &UI::Ignore::key;
UI::KeyHandler s_KeyUp = &UI::Ignore::key;

// The shell's handlers are plain functions that carry no object, so they reach the panel through
// g_Application, which must be set before the first event arrives.
Panel& panel() { return g_Application->panel; }

// In this and the next three filters, true from the panel means it kept the event, and the view
// does not see it.
void filterButton(int32_t x, int32_t y, int32_t code, int32_t flags) {
  if (!panel().button(x, y, code, flags)) s_Button(x, y, code, flags);
}
void filterMotion(int32_t x, int32_t y) {
  if (!panel().motion(x, y)) s_Motion(x, y);
}
void filterKeyDown(uint8_t key) {
  if (!panel().keyDown(key)) s_KeyDown(key);
}
void filterKeyUp(uint8_t key) {
  if (!panel().keyUp(key)) s_KeyUp(key);
}

// ImGui's index of a shell button code; -1 for none.
int buttonIndex(int32_t code) {
  // ImGui counts the right button as 1 and the middle one as 2. The -1 of other codes makes
  // Panel::button decline, so they go on to the view.
  switch (code) {
    case UI::kLeftButton: return 0;
    case UI::kRightButton: return 1;
    case UI::kMiddleButton: return 2;
    default: return -1;
  }
}

bool same(const BrushColor& a, const BrushColor& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

ImVec4 colourOf(const BrushColor& c) {
  return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
}

// The process's resident size in MiB.
double residentMb() {
  // The second field of statm counts resident pages: 25600 pages of 4096 bytes are 100 MiB. A file
  // that cannot be opened or parsed gives 0.
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / double(1 << 20);
}

// The position in each list carries the value: kModes is indexed by BlendMode, kMirrors by the
// mirror axis plus one, so "off" is axis -1.
const char* const kModes[] = {"normal", "multiply", "add"};
const char* const kMirrors[] = {"off", "x", "y", "z"};

}  // namespace

// Must run once, after the view manipulator has filled the shell's slots. A second call would save
// the filters as their own successors, and a declined event would then call itself without end.
void Panel::init(bool shown, float fontScale) {
  m_Shown = shown;
  m_Scale = std::max(0.5f, fontScale);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Nothing of the panel is written to disk.
  io.IniFilename = nullptr;
  io.FontGlobalScale = m_Scale;
  ImGui::StyleColorsDark();
  // Filled shapes without their antialiasing fringe: a third fewer vertices a frame (the
  // colour wheel is most of them), at no cost to the text.
  ImGui::GetStyle().AntiAliasedFill = false;
  ImGui_ImplGLUT_Init();
  ImGui_ImplOpenGL2_Init();
  s_Button = UI::buttonHandler;
  s_Motion = UI::motionHandler;
  s_KeyDown = UI::keyDownHandler;
  s_KeyUp = UI::keyUpHandler;
  UI::buttonHandler = &filterButton;
  UI::motionHandler = &filterMotion;
  UI::keyDownHandler = &filterKeyDown;
  UI::keyUpHandler = &filterKeyUp;
  m_Ready = true;
}

// The panel touches the window's top and right edges, so only its left and bottom edges are
// tested. Both come from the last frame drawn.
bool Panel::covers(int32_t x, int32_t y) const {
  return shown() && float(x) >= m_Left && float(y) <= m_Bottom;
}

// A press is the panel's only if it lands on it, and the release follows its press wherever the
// pointer is by then. So a slider dragged off the panel still lets go, and a drag begun in the
// view gets its release.
bool Panel::button(int32_t x, int32_t y, int32_t code, int32_t flags) {
  const int b = buttonIndex(code);
  if (!shown() || b < 0) return false;
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(float(x), float(y));
  if ((flags & UI::kPressed) != 0) {
    if (!covers(x, y)) return false;
    io.MouseDown[b] = true;
    m_Held[b] = true;
    // A release still owed to an earlier click would lift this press too early, so it is
    // cancelled, and the press again waits to be seen by a frame.
    m_ReleaseDue[b] = false;
    m_SeenDown[b] = false;
    return true;
  }
  if ((flags & UI::kReleased) == 0 || !m_Held[b]) return false;
  m_Held[b] = false;
  // A press and its release between two frames: the release waits for a frame.
  if (m_SeenDown[b]) {
    io.MouseDown[b] = false;
  } else {
    m_ReleaseDue[b] = true;
  }
  return true;
}

// ImGui gets the position even with nothing held, for hovering, but the view loses the movement
// only while the panel holds a button. A view drag that crosses the panel goes on.
bool Panel::motion(int32_t x, int32_t y) {
  if (!shown()) return false;
  ImGui::GetIO().MousePos = ImVec2(float(x), float(y));
  return m_Held[0] || m_Held[1] || m_Held[2];
}

// A hidden panel is not turned away at the start, since Tab must be able to show it.
bool Panel::keyDown(uint8_t key) {
  if (!m_Ready) return false;
  // Keys behind those of a field wait their turn, to go where the field leaves them.
  if (!m_Keys.empty()) {
    m_Keys.push_back({key, true, UI::keyModifiers()});
    return true;
  }
  // Tab shows and hides the panel, unless a field is typed into.
  if (key == '\t' && !(shown() && ImGui::GetIO().WantTextInput)) {
    toggle();
    return true;
  }
  if (!ownsKeys()) return false;
  m_Keys.push_back({key, true, UI::keyModifiers()});
  return true;
}

bool Panel::ownsKeys() const {
  return shown() && (ImGui::GetIO().WantTextInput ||
                     (UI::pointerInside() && covers(UI::mouseX(), UI::mouseY())));
}

// While events are queued a release joins them even if the view owns the keyboard, so that it
// cannot overtake its own press.
bool Panel::keyUp(uint8_t key) {
  if (!m_Ready || (m_Keys.empty() && !ownsKeys())) return false;
  m_Keys.push_back({key, false, UI::keyModifiers()});
  return true;
}

void Panel::giveKey(const KeyEvent& e) {
  // What the GLUT back end does, with the modifiers of the event's own time (GLUT tells
  // them only inside its callbacks): letters in both cases, Ctrl+letter as the letter.
  ImGuiIO& io = ImGui::GetIO();
  // Codes below 32 are control characters: they reach ImGui as key states, not as text.
  if (e.down && e.key >= 32) io.AddInputCharacter(e.key);
  const uint8_t c = e.key;
  io.KeysDown[c] = e.down;
  // Ctrl+A arrives as 1 and marks 'a' (1 - 1 + 97) and 'A' together. Changing both cases also
  // keeps a letter from staying down when Shift is let go before it.
  if (c >= 1 && c <= 26) {
    io.KeysDown[c - 1 + 'a'] = io.KeysDown[c - 1 + 'A'] = e.down;
  } else if (c >= 'a' && c <= 'z') {
    io.KeysDown[c - 'a' + 'A'] = e.down;
  } else if (c >= 'A' && c <= 'Z') {
    io.KeysDown[c - 'A' + 'a'] = e.down;
  }
  io.KeyCtrl = (e.modifiers & UI::kControlKey) != 0;
  io.KeyShift = (e.modifiers & UI::kShiftKey) != 0;
  io.KeyAlt = (e.modifiers & UI::kAltKey) != 0;
}

// Hands out the queue in order, with at most one change of a key code in a frame: ImGui compares
// key states between frames and would miss a press and release within one. With a down, a up, b
// down queued, the first frame gets a down and the second the other two.
void Panel::serveKeys() {
  if (m_WaitFrames > 0) {
    --m_WaitFrames;
    return;
  }
  std::array<bool, 256> changed{};
  while (!m_Keys.empty()) {
    const KeyEvent e = m_Keys.front();
    // Asked again for each event, since a Tab served in this loop can show or hide the panel.
    if (!ownsKeys()) {
      // The field let the keyboard go and the pointer is off the panel: the rest is the
      // view's.
      m_Keys.pop_front();
      if (!e.down) {
        s_KeyUp(e.key);
      } else if (e.key == '\t') {
        toggle();
      } else {
        s_KeyDown(e.key);
      }
      continue;
    }
    if (changed[e.key]) break;
    m_Keys.pop_front();
    changed[e.key] = true;
    giveKey(e);
    // Return, Escape and Tab may end the field's input: two frames tell (the one that
    // sees the key, and the next, whose start says whether a field still types).
    if (e.down && (e.key == 13 || e.key == 27 || e.key == '\t')) {
      // The next two calls only count this down to 0, and the third serves keys again.
      m_WaitFrames = 2;
      break;
    }
  }
}

// Moves the colour to the front, so the list holds it once and stays within twelve. `colour` must
// not refer to an entry of m_Recent, which the erase could overwrite or end.
void Panel::rememberColour(const BrushColor& colour) {
  m_Recent.erase(std::remove_if(m_Recent.begin(), m_Recent.end(),
                                [&](const BrushColor& c) { return same(c, colour); }),
                 m_Recent.end());
  m_Recent.push_front(colour);
  if (m_Recent.size() > 12) m_Recent.pop_back();
}

void Panel::brushSection(Application& app) {
  if (!ImGui::CollapsingHeader("Brush", ImGuiTreeNodeFlags_DefaultOpen)) return;
  float radius = float(g_BrushRadius);
  // The sliders work on float copies that are written back only on a change, so drawing alone
  // leaves the brush's values as they are.
  if (ImGui::SliderFloat("radius", &radius, 0.001f, 0.2f, "%.3f", ImGuiSliderFlags_Logarithmic))
    g_BrushRadius = radius;
  float hardness = float(app.brush.hardness), opacity = float(app.brush.opacity);
  if (ImGui::SliderFloat("hardness", &hardness, 0.0f, 1.0f, "%.2f")) app.brush.hardness = hardness;
  if (ImGui::SliderFloat("opacity", &opacity, 0.0f, 1.0f, "%.2f")) app.brush.opacity = opacity;
  ImGui::Checkbox("visible surface only", &app.brush.visibleOnly);
  // Axes -1 to 2 show as entries 0 to 3: choosing "y", entry 2, sets axis 1.
  int mirror = app.brush.mirror.axis + 1;
  if (ImGui::Combo("mirror", &mirror, kMirrors, 4)) setMirrorAxis(app, mirror - 1);
}

// The widgets only set g_BrushColor; the next frame finds it different from m_Seen and updates the
// previous colour, the recent list and the hex text. A click on "previous" therefore swaps the two
// colours. The hex text is rewritten only on such a change, so half-typed digits stay.
void Panel::colourSection() {
  if (!ImGui::CollapsingHeader("Colour", ImGuiTreeNodeFlags_DefaultOpen)) return;
  // A colour chosen elsewhere (the keys c and e) counts as used too.
  if (!same(m_Seen, g_BrushColor)) {
    m_Previous = m_Seen;
    m_Seen = g_BrushColor;
    rememberColour(g_BrushColor);
    std::snprintf(m_Hex, sizeof m_Hex, "%02X%02X%02X", g_BrushColor.r, g_BrushColor.g,
                  g_BrushColor.b);
  }
  float c[3] = {g_BrushColor.r / 255.0f, g_BrushColor.g / 255.0f, g_BrushColor.b / 255.0f};
  // Adding a half rounds to the nearest step: 0.5 becomes 128.
  const auto set = [](const float* rgb) {
    g_BrushColor = BrushColor{uint8_t(rgb[0] * 255.0f + 0.5f), uint8_t(rgb[1] * 255.0f + 0.5f),
                              uint8_t(rgb[2] * 255.0f + 0.5f)};
  };
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.40f);
  if (ImGui::ColorPicker3("##wheel", c,
                          ImGuiColorEditFlags_PickerHueWheel | ImGuiColorEditFlags_NoSidePreview |
                              ImGuiColorEditFlags_NoInputs))
    set(c);
  ImGui::ColorButton("current", colourOf(g_BrushColor));
  ImGui::SameLine();
  if (ImGui::ColorButton("previous", colourOf(m_Previous))) g_BrushColor = m_Previous;
  ImGui::SameLine();
  ImGui::SetNextItemWidth(64.0f * m_Scale);
  // Only six digits set a colour: FF8000 gives 255, 128, 0, as the casts to uint8_t keep the low
  // eight bits.
  if (ImGui::InputText("hex", m_Hex, sizeof m_Hex,
                       ImGuiInputTextFlags_CharsHexadecimal | ImGuiInputTextFlags_CharsUppercase) &&
      std::string(m_Hex).size() == 6) {
    unsigned value = 0;
    if (std::sscanf(m_Hex, "%06x", &value) == 1)
      g_BrushColor = BrushColor{uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  }
  ImGui::SameLine();
  if (ImGui::Button("pick")) {
    // The next press in the view picks the colour there.
    g_Application->stroke.eyedropArmed = true;
    g_Application->text.feedback.say("[Brush] click the model to pick its colour");
  }
  // Twelve places for the colours used last, empty ones dark, so that the panel keeps
  // its layout.
  for (size_t i = 0; i < 12; ++i) {
    if (i % 12 != 0) ImGui::SameLine();
    // The swatches share their labels, so the pushed index is what gives each its own ImGui
    // identity.
    ImGui::PushID(int(i));
    if (i < m_Recent.size()) {
      if (ImGui::ColorButton("recent", colourOf(m_Recent[i]), 0,
                             ImVec2(12.0f * m_Scale, 12.0f * m_Scale)))
        g_BrushColor = m_Recent[i];
    } else {
      ImGui::ColorButton("unused", ImVec4(0.1f, 0.1f, 0.1f, 1.0f), ImGuiColorEditFlags_NoTooltip,
                         ImVec2(12.0f * m_Scale, 12.0f * m_Scale));
    }
    ImGui::PopID();
  }
}

void Panel::layersSection() {
  if (!ImGui::CollapsingHeader("Layers", ImGuiTreeNodeFlags_DefaultOpen)) return;
  PaintMap& paint = g_PaintTree->paintMap();
  const PaintLayers& layers = paint.layers();
  // The top layer first, as the stack is seen.
  for (int i = layers.count() - 1; i >= 0; --i) {
    ImGui::PushID(i);
    // A copy: an edit reaches the paint only through setLayerSettings, which takes the whole
    // settings with one field changed.
    LayerSettings s = layers.settings(i);
    if (ImGui::Checkbox("##shown", &s.visible)) paint.setLayerSettings(i, s);
    ImGui::SameLine();
    if (ImGui::Selectable(s.name.c_str(), i == layers.current())) paint.selectLayer(i);
    ImGui::PopID();
  }
  // Read after the list, where a click may just have selected another layer.
  const int i = layers.current();
  LayerSettings s = layers.settings(i);
  float opacity = float(s.opacity);
  // The part after ## is not shown; it keeps this slider's identity apart from the brush's
  // "opacity" in the same window.
  if (ImGui::SliderFloat("opacity##layer", &opacity, 0.0f, 1.0f, "%.2f")) {
    s.opacity = opacity;
    paint.setLayerSettings(i, s);
  }
  int mode = int(s.mode);
  if (ImGui::Combo("blend", &mode, kModes, 3)) {
    s.mode = BlendMode(mode);
    paint.setLayerSettings(i, s);
  }
  if (ImGui::Button("add")) paint.addLayer();
  ImGui::SameLine();
  if (ImGui::Button("duplicate")) paint.duplicateLayer();
  ImGui::SameLine();
  if (ImGui::Button("delete")) paint.deleteLayer();
  if (ImGui::Button("up")) paint.moveLayer(1);
  ImGui::SameLine();
  if (ImGui::Button("down")) paint.moveLayer(-1);
  ImGui::SameLine();
  if (ImGui::Button("merge down")) paint.mergeDown();
  ImGui::SameLine();
  if (ImGui::Button("clear")) paint.clearLayer();
}

void Panel::historySection(Application& app) {
  if (!ImGui::CollapsingHeader("History", ImGuiTreeNodeFlags_DefaultOpen)) return;
  PaintMap& paint = g_PaintTree->paintMap();
  const PaintHistory& h = paint.history();
  // The state at the start, every step done (the last one is now), then the steps that
  // can be redone, greyed; a click undoes or redoes to the state after that step.
  const int done = h.undoSteps(), undone = h.redoSteps();
  // The number of steps that should be done after a click, -1 for no click. With 3 done and 2 to
  // redo the rows stand for 0 to 5, and the first greyed one is 4, a single redo. It is applied
  // after the list is drawn, so the loops do not walk a changing history.
  int target = -1;
  ImGui::BeginChild("steps", ImVec2(0, 64.0f * m_Scale), true);
  if (ImGui::Selectable("(start)", done == 0)) target = 0;
  for (int k = 0; k < done; ++k) {
    ImGui::PushID(k);
    if (ImGui::Selectable(h.undoStep(k).what.c_str(), k + 1 == done)) target = k + 1;
    ImGui::PopID();
  }
  for (int k = 0; k < undone; ++k) {
    ImGui::PushID(done + k);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    if (ImGui::Selectable(h.redoStep(k).what.c_str(), false)) target = done + k + 1;
    ImGui::PopStyleColor();
    ImGui::PopID();
  }
  ImGui::EndChild();
  if (target < 0) return;
  // An undo or redo that returns false ends its loop, even short of the target.
  while (h.undoSteps() > target && paint.undo()) {
  }
  while (h.undoSteps() < target && paint.redo()) {
  }
  app.text.feedback.say("[History] %d steps done, %d to redo", h.undoSteps(), h.redoSteps());
}

void Panel::statusSection(const Application& app) {
  if (!ImGui::CollapsingHeader("Status", ImGuiTreeNodeFlags_DefaultOpen)) return;
  const BuildReport& r = g_PaintTree->report();
  const auto& map = *g_PaintTree->paintMap().target(0);
  ImGui::Text("%s", std::filesystem::path(app.session.modelPath).filename().string().c_str());
  if (g_Mesh != nullptr) ImGui::Text("%d triangles", int(g_Mesh->triangleCount()));
  ImGui::Text("depth %d, %d leaves, %d tiles", g_MaxDepth, g_PaintTree->hrdwTree()->numLeaves(),
              r.tiles);
  ImGui::Text("paint map %d x %d", map.width(), map.height());
  // The resident size is read once a second, not every frame.
  if (ImGui::GetTime() >= m_MemoryAt) {
    m_MemoryMb = residentMb();
    m_MemoryAt = ImGui::GetTime() + 1.0;
  }
  ImGui::Text("memory %.0f MB (layers %.1f MB)", m_MemoryMb,
              double(g_PaintTree->paintMap().layers().bytes()) / double(1 << 20));
  ImGui::Text("%.0f frames per second", app.text.frameRate.perSecond);
}

// Runs the command from a GLUT timer, since a file chooser or restart inside draw would interrupt
// an unfinished ImGui frame. The timer takes a plain function, so the command waits in m_Later.
// There is one place: a second command before the timer fires replaces the first.
void Panel::later(std::function<void(Application&)> command) {
  m_Later = std::move(command);
  glutTimerFunc(
      0, [](int) { g_Application->panel.runLater(*g_Application); }, 0);
}

void Panel::runLater(Application& app) {
  // Taken out and cleared before the call, so the command may itself call later. A timer that
  // finds nothing left does nothing.
  const std::function<void(Application&)> command = std::move(m_Later);
  m_Later = nullptr;
  if (command) command(app);
}

void Panel::filesSection() {
  if (!ImGui::CollapsingHeader("Files", ImGuiTreeNodeFlags_DefaultOpen)) return;
  // These buttons go through the key's own command. `k` is captured by value because the command
  // runs after this function has returned.
  const auto key = [this](uint8_t k) { later([k](Application& a) { onKeyDown(a, k); }); };
  if (ImGui::Button("open model")) {
    later([](Application& a) {
      const std::string model = chooseModelFile("Quiltmap - open a model");
      if (!model.empty()) runFileCommand(a.hooks, [&] { restartOn(a, model, ""); });
    });
  }
  ImGui::SameLine();
  if (ImGui::Button("open session")) {
    later([](Application& a) {
      const std::string session = chooseSessionFile("Quiltmap - open a session");
      if (!session.empty()) runFileCommand(a.hooks, [&] { restartOn(a, "", session); });
    });
  }
  ImGui::SameLine();
  if (ImGui::Button("save session")) key('S');
  if (ImGui::Button("save paint map")) key('s');
  ImGui::SameLine();
  if (ImGui::Button("load paint map")) key('l');
  if (ImGui::Button("PLY")) key('E');
  ImGui::SameLine();
  if (ImGui::Button("glTF")) key('G');
  ImGui::SameLine();
  if (ImGui::Button("OBJ")) {
    later([](Application& a) {
      if (runFileCommand(a.hooks, [&] { exportPaintedMesh("painted.obj", a.unlitExport); }))
        a.text.feedback.show("[export] wrote painted.obj");
    });
  }
  ImGui::SameLine();
  if (ImGui::Button("shot")) key('*');
  ImGui::SameLine();
  if (ImGui::Button(g_Recording ? "stop movie" : "movie")) key('R');
  ImGui::SetNextItemWidth(110.0f * m_Scale);
  ImGui::InputInt2("##bakesize", m_BakeSize);
  ImGui::SameLine();
  if (ImGui::Button("bake to baked.png")) {
    // Bounded only here: a typed 0 bakes as 1 and 20000 as 16384, while the field keeps what was
    // typed.
    const int w = std::clamp(m_BakeSize[0], 1, 16384), h = std::clamp(m_BakeSize[1], 1, 16384);
    later([w, h](Application& a) {
      if (runFileCommand(a.hooks,
                         [&] { writeBakedPaint("baked.png", w, h, 8, a.session.modelPath); }))
        a.text.feedback.say("[bake] baked.png written");
    });
  }
}

void Panel::draw(Application& app) {
  if (!m_Ready || g_PaintTree == nullptr) return;
  // Comes before the shown() test: keys queued before the panel was hidden must still reach the
  // view, and a queued Tab may change the answer.
  serveKeys();
  if (!shown()) return;
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(g_ScreenWidth), float(g_ScreenHeight));
  // For a click that began and ended between frames, the first frame finds the press unseen and
  // leaves the button down; the second lifts it, so ImGui sees both.
  for (int b = 0; b < 3; ++b) {
    if (m_ReleaseDue[b] && m_SeenDown[b]) {
      io.MouseDown[b] = false;
      m_ReleaseDue[b] = false;
    }
  }
  // During a hold the position from motion stands, even off the panel. Otherwise a pointer outside
  // the window becomes -FLT_MAX, ImGui's mark for no mouse, so nothing stays hovered.
  if (!m_Held[0] && !m_Held[1] && !m_Held[2])
    io.MousePos = UI::pointerInside() ? ImVec2(float(UI::mouseX()), float(UI::mouseY()))
                                      : ImVec2(-FLT_MAX, -FLT_MAX);
  ImGui_ImplOpenGL2_NewFrame();
  // Also starts the ImGui frame, so the input above has to be in io by now.
  ImGui_ImplGLUT_NewFrame();
  for (int b = 0; b < 3; ++b) m_SeenDown[b] = m_SeenDown[b] || io.MouseDown[b];

  const float width = kWidth * m_Scale;
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - width, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(width, io.DisplaySize.y));
  ImGui::SetNextWindowBgAlpha(1.0f);
  ImGui::Begin("Quiltmap panel", nullptr,
               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoTitleBar);
  brushSection(app);
  colourSection();
  layersSection();
  historySection(app);
  filesSection();
  statusSection(app);
  // Kept for covers(), which judges the events that arrive before the next frame.
  m_Left = ImGui::GetWindowPos().x;
  m_Bottom = ImGui::GetWindowPos().y + ImGui::GetWindowSize().y;
  ImGui::End();
  ImGui::Render();
  // Rounded down so that a pixel column the edge cuts is included: 899.5 in a window 1280 wide
  // gives left 899 and width 381.
  const int left = int(std::floor(m_Left));
  m_Picture.draw(ImGui::GetDrawData(), left, g_ScreenWidth - left, g_ScreenHeight);
}
