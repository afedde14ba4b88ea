// tovra-ui-press LABEL
//
// Presses the first push, toggle or radio button (a tab) whose accessible name is LABEL in any
// application on the session's accessibility bus (the app runs with GTK_A11Y=atspi inside scripts/test-session.sh). For scripts that
// must reach a control whose place on screen depends on fonts and width, such as the screenshots'
// view-switcher segments. Exits 1 when no such button is found.
#include <atspi/atspi.h>

#include <cstdio>
#include <string>

namespace {

// Depth-first, children in order; a subtree is skipped once the button is pressed.
bool pressIn(AtspiAccessible* node, const std::string& label, int depth) {
  if (!node || depth > 60) return false;
  GError* error = nullptr;
  const AtspiRole role = atspi_accessible_get_role(node, &error);
  g_clear_error(&error);
  if (role == ATSPI_ROLE_PUSH_BUTTON || role == ATSPI_ROLE_TOGGLE_BUTTON || role == ATSPI_ROLE_RADIO_BUTTON) {
    gchar* name = atspi_accessible_get_name(node, &error);
    g_clear_error(&error);
    const bool match = name && label == name;
    g_free(name);
    if (match) {
      AtspiAction* action = atspi_accessible_get_action_iface(node);
      const bool done = action && atspi_action_do_action(action, 0, &error);
      g_clear_error(&error);
      if (action) g_object_unref(action);
      return done;
    }
  }
  const gint count = atspi_accessible_get_child_count(node, &error);
  g_clear_error(&error);
  for (gint i = 0; i < count; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, &error);
    g_clear_error(&error);
    const bool done = pressIn(child, label, depth + 1);
    if (child) g_object_unref(child);
    if (done) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tovra-ui-press LABEL\n");
    return 2;
  }
  if (atspi_init() < 0) {
    std::fprintf(stderr, "tovra-ui-press: no accessibility bus\n");
    return 1;
  }
  AtspiAccessible* desktop = atspi_get_desktop(0);
  const bool pressed = pressIn(desktop, argv[1], 0);
  g_object_unref(desktop);
  if (!pressed) std::fprintf(stderr, "tovra-ui-press: no button \"%s\"\n", argv[1]);
  return pressed ? 0 : 1;
}
