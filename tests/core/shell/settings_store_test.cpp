#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/command_registry.hpp"
#include "shell/settings_store.hpp"
#include "util/atomic_file.hpp"

using namespace pelio::shell;
namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pelio-settings-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SettingsStoreTest, SavesOnlyWhenChangedAndReloadsWhatWasSaved) {
  const auto path = dir_ / "pelio-settings.json";
  {
    SettingsFile file(path);
    file.set("pelio_theme", "dark");
    file.set("pelio_zoom", "1.5");
    file.erase("pelio_zoom");
    EXPECT_TRUE(file.dirty());
    file.save();
    EXPECT_FALSE(file.dirty());
  }
  SettingsFile again(path);
  EXPECT_EQ(again.entries(), (nlohmann::json{{"pelio_theme", "dark"}}));
  const auto listing = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
  EXPECT_EQ(listing, 1) << "no temporary file may be left behind";
}

TEST_F(SettingsStoreTest, SetsADamagedFileAsideAndStartsEmpty) {
  const auto path = dir_ / "pelio-settings.json";
  pelio::util::write_file_atomically(path, std::string_view("{\"pelio_theme\": \"dark\""));
  SettingsFile file(path);
  EXPECT_TRUE(file.entries().empty());
  ASSERT_TRUE(file.set_aside().has_value());
  EXPECT_EQ(pelio::util::read_file(*file.set_aside()), "{\"pelio_theme\": \"dark\"");
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(SettingsStoreTest, RefusesStoreNamesThatAreNotPlainJsonFiles) {
  SettingsStores stores(dir_);
  for (const char* name : {"../x.json", "a/b.json", "", ".json", "settings.txt", "..\\x.json"}) {
    EXPECT_THROW(stores.open(name), CommandError) << name;
  }
  EXPECT_EQ(stores.open("pelio-cloud.json"), stores.open("pelio-cloud.json"));
}
