/*
 * Feeds message texts to parse_bridge_request, which answers with a variant: a BridgeRequest when
 * the text is a valid command, otherwise a string that says what is wrong.
 */
#include "shell/bridge_request.hpp"

#include <gtest/gtest.h>

#include <variant>

namespace pelio::shell {
namespace {

TEST(BridgeRequest, AcceptsACommandWithObjectArgumentsOrNone) {
  const struct {
    const char* text;
    const char* name;
    // Missing and null arguments must both arrive as an empty object.
    Json args;
  } cases[] = {
      {R"({"cmd":"settings.get","args":{"key":"theme"}})", "settings.get", Json{{"key", "theme"}}},
      {R"({"cmd":"app.ping"})", "app.ping", Json::object()},
      {R"({"cmd":"app.ping","args":null})", "app.ping", Json::object()},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_bridge_request(c.text);
    // get_if gives null when the variant holds the other alternative, so the check below must stop
    // the test before the pointer is used.
    const auto* request = std::get_if<BridgeRequest>(&parsed);
    ASSERT_NE(request, nullptr) << c.text;
    EXPECT_EQ(request->name, c.name);
    EXPECT_EQ(request->args, c.args);
  }
}

TEST(BridgeRequest, RejectsAnythingElseWithAMessage) {
  // Among these are a valid object followed by more text, and a byte that is not valid UTF-8.
  for (const char* text : {"", "not json", "[]", R"({"cmd":1})", R"({"args":{}})", R"({"cmd":"x","args":[1]})",
                           R"({"cmd":"x","args":"s"})", R"({"cmd":"x"} trailing)", "{\"cmd\":\"\xff\"}"}) {
    const auto parsed = parse_bridge_request(text);
    const auto* message = std::get_if<std::string>(&parsed);
    ASSERT_NE(message, nullptr) << text;
    EXPECT_TRUE(message->starts_with("Malformed message")) << *message;
  }
}

}  // namespace
}  // namespace pelio::shell
