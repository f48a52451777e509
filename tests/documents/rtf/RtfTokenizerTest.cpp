#include "documents/RtfTokenizer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tokens of an input, one short description each, blank-separated.
std::string describe(const std::string &input, RtfLimits limits = RtfLimits())
{
    RtfTokenizer tok(QByteArrayView(input.data(), qsizetype(input.size())), limits);
    std::string out;
    for (int guard = 0; guard < 1000; ++guard) {
        const RtfToken t = tok.Next();
        std::string d;
        switch (t.type) {
        case RtfToken::End: return out;
        case RtfToken::Error: return out + (out.empty() ? "" : " ") + "ERROR";
        case RtfToken::GroupStart: d = "{"; break;
        case RtfToken::GroupEnd: d = "}"; break;
        case RtfToken::ControlWord:
            d = "w:" + std::string(t.data) + (t.hasParam ? std::to_string(t.param) : "");
            break;
        case RtfToken::ControlSymbol: d = std::string("s:") + t.symbol; break;
        case RtfToken::Text: d = "t:" + std::string(t.data); break;
        case RtfToken::HexByte: {
            char buf[8];
            snprintf(buf, sizeof buf, "x:%02x", t.byte);
            d = buf;
            break;
        }
        case RtfToken::Unicode: d = "u:" + std::to_string(t.codePoint); break;
        case RtfToken::Binary: d = "bin:" + std::string(t.data); break;
        }
        if (!out.empty())
            out += ' ';
        out += d;
    }
    return out + " LOOP";
}

TEST(RtfTokenizer, Tokens)
{
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"{\\rtf1 Hello}", "{ w:rtf1 t:Hello }"},
        {"\\b0\\b\\i1", "w:b0 w:b w:i1"},
        {"\\fs24 x", "w:fs24 t:x"},                 // the delimiting blank is consumed
        {"\\fs24  x", "w:fs24 t: x"},               // only one
        {"\\li-360\\fi", "w:li-360 w:fi"},
        {"\\b-x", "w:b t:-x"},                      // "-" without digits is text
        {"\\fs24x", "w:fs24 t:x"},
        {"\\'e9\\'AB", "x:e9 x:ab"},
        {"\\'4", "ERROR"},                          // cut short
        {"\\'zz", "s:' t:zz"},
        {"\\{\\}\\\\\\~\\-\\_", "s:{ s:} s:\\ s:~ s:- s:_"},
        {"\\*\\foo bar", "s:* w:foo t:bar"},
        {"a\r\nb", "t:a t:b"},                      // line ends are not text
        {"a\\\r\nb", "t:a w:par t:b"},              // backslash + line end = \par
        {"\\u233?x", "u:233 t:x"},
        {"\\u233 ?x", "u:233 t:x"},
        {"\\uc2\\u233abc", "w:uc2 u:233 t:c"},
        {"\\uc0\\u233 x", "w:uc0 u:233 t:x"},
        {"\\u233\\'e9x", "u:233 t:x"},             // a \'hh fallback counts one
        {"\\u-4064?", "u:61472"},                   // negative: plus 65536
        {"{\\uc2\\u233\\'e9x}\\u233?y", "{ w:uc2 u:233 } u:233 t:y"}, // \uc per group
        {"\\u233{x}", "u:233 { t:x }"},             // the fallback stops at a group
        {"\\u-10179?\\u-8704?", "u:128512"},        // surrogate pair
        {"\\u-10179?x", "u:65533 t:x"},             // lone high surrogate
        {"\\u-8704?", "u:65533"},                   // lone low surrogate
        {"\\uc0 \\u55357\\uc1 \\u56832\\'3fx", "w:uc0 u:128512 w:uc1 t:x"}, // a \uc word between the halves
        {"\\u-10179?\\uc2 \\uc0 \\u-8704 x", "u:128512 w:uc2 w:uc0 t:x"},
        {"\\u-10179?\\uc2 x", "u:65533 w:uc2 t:x"},     // lone, a \uc word after it
        {"\\u-10179?\\uc2 \\uc0 x", "u:65533 w:uc2 w:uc0 t:x"}, // lone, the words after it in order
        {"\\u70000?", "u:65533"},
        {"\\u-40000?", "u:65533"},
        {"\\bin3 a}b", "bin:a}b"},
        {"\\bin3 a}", "ERROR"},                     // shorter than announced
        {"\\bin-1 ", "ERROR"},
        {"\\u233\\bin2 {}z", "u:233 t:z"},          // \bin data consumed while skipping
        {"{\\*\\x\\bin2 }{}", "{ s:* w:x bin:}{ }"},
        {"\\abcdefghijklmnopqrstuvwxyzabcdef1", "w:abcdefghijklmnopqrstuvwxyzabcdef1"},
        {"\\abcdefghijklmnopqrstuvwxyzabcdefg", "ERROR"}, // 33 letters
        {"\\fs2147483647", "w:fs2147483647"},
        {"\\fs-2147483648", "w:fs-2147483648"},
        {"\\fs2147483648", "ERROR"},
        {"\\fs12345678901", "ERROR"},
        {"abc\\", "t:abc ERROR"},
        {"}}{", "} } {"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe(c.input), c.expected) << c.input;
}

TEST(RtfTokenizer, DepthIsBounded)
{
    RtfLimits limits;
    limits.maxDepth = 4;
    EXPECT_EQ(describe("{{{{}}}}", limits), "{ { { { } } } }");
    EXPECT_EQ(describe("{{{{{", limits), "{ { { { ERROR");
}

// Each group keeps its own \uc count, however deep the nesting: the count
// of the group a text is in decides how many fallback characters it skips.
TEST(RtfTokenizer, UnicodeSkipCountsFollowDeepNesting)
{
    for (const int depth : {1, 31, 32, 33, 100}) {
        SCOPED_TRACE(depth);
        const std::string open(size_t(depth), '{');
        const std::string close(size_t(depth), '}');
        const std::string input = "\\uc2" + open + "\\uc0" + close + "\\u233abc";
        const std::string tokens = describe(input);
        EXPECT_EQ(tokens.substr(tokens.rfind('}') + 1), " u:233 t:c");
    }
}

TEST(RtfTokenizer, BinaryIsBounded)
{
    RtfLimits limits;
    limits.maxBinary = 2;
    EXPECT_EQ(describe("\\bin2 ab\\bin3 abc", limits), "bin:ab ERROR");
}

TEST(RtfTokenizer, OffsetsCoverTheSource)
{
    const QByteArray input("{\\b  x\\'e9}");
    RtfTokenizer tok(input);
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    for (RtfToken t = tok.Next(); t.type != RtfToken::End; t = tok.Next())
        spans.emplace_back(t.offset, t.end);
    const std::vector<std::pair<qsizetype, qsizetype>> expected = {{0, 1}, {1, 4}, {4, 6}, {6, 10}, {10, 11}};
    EXPECT_EQ(spans, expected);
}

} // namespace

// Long text runs are scanned many bytes at a time: every byte that ends a
// run must end it wherever it stands in the run, also in the run's last
// bytes and when the run ends the input.
TEST(RtfTokenizer, TextRunEndsAtEveryStopWherever)
{
    const struct {
        char stop;
        const char *after; // what the tokens after the run read
    } stops[] = {{'\\', "s:~"}, {'{', "{ t:~"}, {'}', "} t:~"}, {'\r', "t:~"}, {'\n', "t:~"}, {'\0', "t:~"}};
    for (const auto &s : stops) {
        for (int length = 1; length <= 40; ++length) {
            std::string input(size_t(length), 'a');
            input[size_t(length - 1)] = 'z';
            input += s.stop;
            input += "~";
            const std::string expected = "t:" + std::string(size_t(length - 1), 'a') + "z " + s.after;
            EXPECT_EQ(describe(input), expected) << "stop " << int(s.stop) << " after " << length << " bytes";
        }
    }
    for (int length = 1; length <= 40; ++length) {
        const std::string run(size_t(length), 'q');
        EXPECT_EQ(describe(run), "t:" + run) << length;
    }
}

// A \uc fallback that ends inside a long run takes only its own bytes.
TEST(RtfTokenizer, FallbackEndsInsideLongRun)
{
    const std::string rest(40, 'r');
    EXPECT_EQ(describe("\\uc12\\u233 " + std::string(12, 'f') + rest), "w:uc12 u:233 t:" + rest);
    EXPECT_EQ(describe("\\uc3\\u233 abc" + rest + "}"), "w:uc3 u:233 t:" + rest + " }");
}

// A control word's letters are scanned many at a time and its first eight
// packed for the lookup: every length up to the limit, with and without a
// parameter, far from the input's end and right at it, reads the same.
TEST(RtfTokenizer, ControlWordsOfEveryLengthWherever)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFG";
    for (size_t length = 1; length <= 33; ++length) {
        const std::string name = letters.substr(0, length);
        for (const std::string &param : {std::string(), std::string("-12"), std::string("7")}) {
            for (const std::string &after : {std::string(), std::string(" "), std::string("}"),
                                             std::string(" text that runs on past sixteen bytes")}) {
                const std::string input = "\\" + name + param + after;
                SCOPED_TRACE(input);
                RtfTokenizer tok(QByteArrayView(input.data(), qsizetype(input.size())));
                const RtfToken t = tok.Next();
                if (length > 32) {
                    EXPECT_EQ(t.type, RtfToken::Error);
                    continue;
                }
                ASSERT_EQ(t.type, RtfToken::ControlWord);
                EXPECT_EQ(std::string(t.data), name);
                EXPECT_EQ(t.hasParam, !param.empty());
                if (!param.empty()) {
                    EXPECT_EQ(t.param, std::stoi(param));
                }
                quint64 prefix = 0;
                for (size_t i = 0; i < name.size() && i < 8; ++i)
                    prefix |= quint64(static_cast<unsigned char>(name[i])) << (8 * i);
                EXPECT_EQ(t.prefix, prefix);
            }
        }
    }
}
