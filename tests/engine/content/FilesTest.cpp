// Whole-file reads through SDL's file layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Files.h"

namespace fs = std::filesystem;

TEST(ReadWholeFile, GivesEveryByteOrSaysWhyNot) {
  const fs::path dir = THRONG_BUILD_DIR "/read-whole-file";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Longer than one read and with NUL bytes: neither the end of a chunk nor a NUL ends the file.
  std::string bytes(40000, 'x');
  for (size_t i = 0; i < bytes.size(); i += 997) bytes[i] = '\0';
  std::ofstream(dir / "data.bin", std::ios::binary) << bytes;
  std::ofstream(dir / "empty.json");

  auto whole = engine::ReadWholeFile((dir / "data.bin").string());
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(*whole, bytes);
  auto empty = engine::ReadWholeFile((dir / "empty.json").string());
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(*empty, "");

  auto missing = engine::ReadWholeFile((dir / "missing.json").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");
  // A folder opens like a file on Linux; reading it fails, and that is not an empty file.
  auto folder = engine::ReadWholeFile(dir.string());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), "Is a directory");
}
