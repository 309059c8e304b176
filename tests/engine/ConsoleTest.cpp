// Script-console lines: splitting into words with quotes, and how commands answer or refuse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Console.h"

namespace {
using engine::ConsoleCommands;
using engine::ConsoleResult;
using engine::Json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Splits each line and compares the whole word list, so an extra or lost word fails as surely as a
// wrong one.
TEST(ConsoleSplitTest, QuotesKeepSpacesAndEscapes) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"click Canvas/Demo/Warn", {"click", "Canvas/Demo/Warn"}},
        {"  frames \t 10  ", {"frames", "10"}},
        {"text Canvas/Name \"张 三\"", {"text", "Canvas/Name", "张 三"}},
        {R"(text a "say \"hi\"")", {"text", "a", "say \"hi\""}},
        {R"(text a "back\\slash")", {"text", "a", "back\\slash"}},
        {R"(text a "")", {"text", "a", ""}},
        {"text a \"tab\there\"", {"text", "a", "tab\there"}},
        {"slider id 0.5\r", {"slider", "id", "0.5"}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Starts non-empty so that Split has to replace the old contents; the two blank lines
        // would otherwise return "left over".
        std::vector<std::string> words{"left over"};
        std::string problem;
        EXPECT_TRUE(ConsoleCommands::Split(c.line, words, problem));
        EXPECT_EQ(words, c.words);
    }
    // In the second line the backslash escapes the last quote, so the word is still open when the
    // line ends.
    for (const std::string bad : {"text a \"open", R"(text a "ends in \")"}) {
        SCOPED_TRACE(bad);
        std::vector<std::string> words;
        std::string problem;
        EXPECT_FALSE(ConsoleCommands::Split(bad, words, problem));
        EXPECT_EQ(problem, "unclosed quote");
    }
}

TEST(ConsoleRunTest, CommandsAnswerOrRefuseWithoutThrowing) {
    ConsoleCommands commands;
    std::vector<std::string> got;
    // Handlers get only the words after the command name: echo "a b" c arrives as two arguments.
    commands.Register("echo", "echo WORDS...", [&](const std::vector<std::string>& args) {
        got = args;
        return ConsoleResult::Answer(Json{{"n", args.size()}});
    });
    // Both bad lines below throw here: without an argument at(0) raises out_of_range, and for
    // "ten" stoi raises invalid_argument. Run has to catch both.
    commands.Register("frames", "frames N", [](const std::vector<std::string>& args) {
        return ConsoleResult::Answer(Json{{"frames", std::stoi(args.at(0))}});
    });

    ConsoleResult r = commands.Run("echo \"a b\" c");
    ASSERT_TRUE(r.answer.has_value());
    EXPECT_EQ((*r.answer)["n"], 2);
    EXPECT_THAT(got, ElementsAre("a b", "c"));
    EXPECT_TRUE(r.error.empty());

    // A blank line is a third outcome, neither an answer nor an error.
    EXPECT_FALSE(commands.Run("").answer.has_value());
    EXPECT_TRUE(commands.Run("").error.empty());
    EXPECT_EQ(commands.Run("jump 3").error, "unknown command: jump");
    EXPECT_EQ(commands.Run("echo \"open").error, "unclosed quote");
    // A handler that throws on a bad argument becomes an error naming the usage.
    for (const char* line : {"frames", "frames ten"}) {
        SCOPED_TRACE(line);
        ConsoleResult bad = commands.Run(line);
        EXPECT_FALSE(bad.answer.has_value());
        EXPECT_THAT(bad.error, HasSubstr("frames: "));
        EXPECT_THAT(bad.error, HasSubstr("(usage: frames N)"));
    }
    EXPECT_THAT(commands.Usages(), ElementsAre("echo WORDS...", "frames N"));
}

}  // namespace
