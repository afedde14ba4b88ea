#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>

// UI tests run on a real display (Xvfb + openbox in CI); GTK is set up once per process.
int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  ::testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "ui tests need a display\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
