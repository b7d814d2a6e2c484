#include "MaskCases.h"
#include "Masker.h"
#include "TemporaryFolder.h"
#include "Texts.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <numeric>
#include <sstream>
#include <sys/stat.h>

using namespace DiagSeal;
using testing::HasSubstr;
using testing::StartsWith;

namespace
{
/** What is wrong with the tables' rows under the rules, a line each. */
std::string Faults(const std::string& rules)
{
    static const auto cases = MaskCases();
    Masker masker = MakeMasker(rules);
    std::string faults;
    for (const MaskCase& entry : cases) {
        const std::string output = MaskedBy(masker, entry.input);
        MaskedBy(masker, "\n-----END\n"); // which ends a private key
        const auto passes = [&](const std::string& secret) { return output.find(secret) != std::string::npos; };
        if (!RE2::FullMatch(output, *entry.output) || std::any_of(entry.secrets.begin(), entry.secrets.end(), passes)) {
            faults.append(entry.input).append("\n    reads ").append(output) += "\n";
        }
    }
    return faults;
}
} // namespace

TEST(Masker, LetsNoSecretPassAndTouchesNothingElse)
{
    EXPECT_EQ(Faults({}), "");
}

TEST(Masker, NeedsEachOfItsRules)
{
    const std::string rules(BuiltInRules());
    EXPECT_EQ(rules, ReadWholeFile(ROOTFS "/opt/Vantor/etc/diag-mask.conf"));
    std::istringstream lines(rules);
    std::string line;
    for (std::size_t at = 0; std::getline(lines, line); at += line.size() + 1) {
        if (!line.empty() && line.front() != '#' && line.rfind("when ", 0) != 0) {
            EXPECT_NE(Faults(rules.substr(0, at) + rules.substr(at + line.size() + 1)), "") << line;
        }
    }
}

TEST(Masker, SaysTheSameInWhateverPiecesTheTextComes)
{
    std::string text;
    for (const std::string& input : MaskInputs()) {
        text += input + "\r\n";
    }
    std::string longLine = text;
    std::replace(longLine.begin(), longLine.end(), '\n', ' ');
    text += "\n" + longLine + "\n" + std::string(4096, 'a') + "\n" + std::string(4097, 'b') + " token=c";
    const std::string whole = Masked(text);
    for (const std::size_t size : {1, 7, 4095, 4096, 4097}) {
        Masker masker = MakeMasker();
        EXPECT_TRUE(MaskedBy(masker, text, size) == whole) << size;
    }
}

TEST(Masker, LetsNothingPassAtTheSeamsOfALongLine)
{
    const std::string secret = "access_token=0a1b2c3d4e5f60718293a4b5c6d7e8f9, from 00:1b:21:3c:9d:4e with 81.2.69.142";
    Masker masker = MakeMasker();
    for (std::size_t before = 2400; before < 4200; before += 11) {
        const std::string filler =
            std::string(before / 8, '#').append(" ").append(before - before / 8, '+').append(" ");
        const std::string output = MaskedBy(masker, std::string(filler).append(secret).append(" ").append(filler));
        for (const char* part : {"0a1b", "e8f9", "3c:9d:4e", "69.142"}) {
            ASSERT_EQ(output.find(part), std::string::npos) << before;
        }
        ASSERT_EQ(output.substr(0, filler.size()), filler);
        ASSERT_EQ(output.substr(output.size() - filler.size()), filler);
    }
    // A key of one line takes that one, and a key without end 400.
    EXPECT_EQ(Masked("-----BEGIN PRIVATE KEY----- x -----END PRIVATE KEY-----\nabc").substr(21), "abc");
    const std::string lines = "\n" + Repeated("-\n", 399);
    EXPECT_EQ(Masked("-----BEGIN PRIVATE KEY-----" + lines + "abc\nabc"),
              "[masked:private-key]" + lines + "[masked:private-key]\nabc");
    // A secret that is too long to wait for takes the rest of its line with it, and no more.
    EXPECT_EQ(Masked("a token=" + std::string(9000, 'x') + " rest\nnext"), "a token=[masked:secret]\nnext");
    EXPECT_EQ(
        Masked("-----BEGIN PRIVATE KEY-----\n" + std::string(9000, 'x') +
               "\nlast abc\n-----END PRIVATE KEY-----\nx abc"),
        "[masked:private-key]\n[masked:private-key]\nlast [masked:private-key]\n-----END PRIVATE KEY-----\nx abc");
}

TEST(Masker, GivesTheSameNameToTheSameWithinAnItemOnly)
{
    const std::string text = "81.2.69.142 00:1b:21:3c:9d:4e fe80::21b:21ff:fe3c:9d4e ssid=\"Home Net\"";
    const std::string once = Masked(text);
    EXPECT_EQ(Masked(text + "\n" + text), once + "\n" + once);
    EXPECT_NE(Masked(text, {}, 'l'), once);
    // The link-local address of a station shows the same pseudonym as its MAC address.
    const std::string mac = once.substr(once.find("00:1b:21:") + 9, 8);
    EXPECT_NE(once.find("ff:fe" + mac.substr(0, 2) + ":" + mac.substr(3, 2) + mac.substr(6, 2)), std::string::npos)
        << once;
    // The example of the paper: the key 00 01 ... 0f, the text 00 01 ... 0e.
    MaskKey key;
    std::iota(key.begin(), key.end(), std::uint8_t{0});
    EXPECT_EQ(SipHash(key, std::string(key.begin(), key.end() - 1)), 0xa129ca6149be45e5);
}

TEST(Masker, FollowsRulesOfItsOwner)
{
    const std::string rules = "keep serial=none\r\nserial\tserial=(\\w+)\nwhen box\nbox box \\d+\n";
    EXPECT_EQ(Masked("serial=none Serial=a1 box 12 token=x", rules),
              "serial=none Serial=[masked:serial] [masked:box] token=x");
}

TEST(Masker, FallsBackOnTheBuiltInRules)
{
    const TemporaryFolder folder;
    const std::pair<std::string, const char*> cases[] = {
        {"# nothing\n\n  \nwhen a\n", "no rules"},
        {"secret a\nsecret (\n", "missing ): ("},
        {"secret a)|(b\n", "unexpected )"},
        {"when )\na b\n", "'when' is not valid"},
        {"secret x*\n", "matches an empty text"},
        {"a (a)(b)(c)(d)(e)\n", "more than 4 groups"},
        {"Name a\n", "line 1: the name"},
        {"ok a\n" + std::string(33, 'n') + " a\n", "line 2: the name"},
        {"secret\n", "line 1: there is no pattern"},
        {"secret " + std::string(2049, 'a') + "\n", "longer than 2048 bytes"},
        {Repeated("a [ab]{900}\n", 20), "too large together"},
        {Repeated("a a\n", 129), "more than 128 rules"},
        {Repeated("when a\n", 8) + "a a\n", "more than 7 lines 'when'"},
        {std::string(65537, '#'), "larger than 64 KiB"},
    };
    const auto noticeOf = [](const std::string& path) {
        std::string notice;
        EXPECT_NE(SecretFinder::Load(path, notice), nullptr);
        return notice;
    };
    for (const auto& [text, reason] : cases) {
        EXPECT_THAT(noticeOf(folder.Write("rules", text)), AllOf(HasSubstr(reason), Not(HasSubstr("\n"))));
    }
    const std::string fifo = folder.Path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& missing : {folder.Path() + "/none", fifo, folder.Path()}) {
        EXPECT_THAT(noticeOf(missing), StartsWith(missing + " cannot be used, the built-in rules apply: "));
    }
}
