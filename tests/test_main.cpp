/*
 * Runs all tests headless; GoogleTest first takes its own flags out of argv.
 */
#include <gtest/gtest.h>

#include "platform/entry.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  platform_init_headless(argc, argv);
  return RUN_ALL_TESTS();
}
