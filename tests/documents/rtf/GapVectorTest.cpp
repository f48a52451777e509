// The paragraph sequence must behave exactly as a vector whatever the order
// of edits: random edits are done on both and compared after each one.
#include "documents/GapVector.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(GapVector, BehavesAsAVectorUnderRandomEdits)
{
    // The fixed seed makes any failure repeat with the same edits; the round and step in the
    // message locate it.
    std::mt19937 random(7);
    // 500 rounds of 60 edits each, every round starting from two empty sequences.
    for (int round = 0; round < 500; ++round) {
        GapVector<std::string> gap;
        std::vector<std::string> plain;
        for (int step = 0; step < 60; ++step) {
            const size_t n = plain.size();
            const std::string value = std::to_string(round) + "/" + std::to_string(step);
            // 0 pushes, 1 pops, 2 inserts 0 to 3 copies, 3 erases a range, 4 resizes below 12, and
            // any other value assigns one element.
            switch (random() % 6) {
            case 0:
                gap.push_back(value);
                plain.push_back(value);
                break;
            case 1:
                if (n) {
                    gap.pop_back();
                    plain.pop_back();
                }
                break;
            case 2: {
                // at may equal n, so inserting at the end is covered; the count may also be 0.
                const size_t at = random() % (n + 1);
                const std::vector<std::string> items(random() % 4, value);
                gap.insert(gap.begin() + long(at), items.begin(), items.end());
                plain.insert(plain.begin() + long(at), items.begin(), items.end());
                break;
            }
            case 3:
                if (n) {
                    const size_t a = random() % n;
                    // b lies in [a, n], so empty ranges and ranges reaching the end are erased
                    // too.
                    const size_t b = a + random() % (n - a + 1);
                    gap.erase(gap.begin() + long(a), gap.begin() + long(b));
                    plain.erase(plain.begin() + long(a), plain.begin() + long(b));
                }
                break;
            case 4: {
                const size_t size = random() % 12;
                // A size from 0 to 11 both grows and shrinks, and new elements are empty strings.
                gap.resize(size);
                plain.resize(size);
                break;
            }
            default:
                if (n) {
                    const size_t i = random() % n;
                    gap[i] = value;
                    plain[i] = value;
                }
                break;
            }
            // Comparing after every edit stops the round at the first step where the two differ.
            ASSERT_EQ(std::vector<std::string>(gap.begin(), gap.end()), plain) << "round " << round << " step " << step;
        }
        // On the final contents of each round, copying, == and reverse iteration are checked.
        GapVector<std::string> copy = gap;
        EXPECT_TRUE(copy == gap);
        EXPECT_EQ(std::vector<std::string>(gap.rbegin(), gap.rend()), std::vector<std::string>(plain.rbegin(), plain.rend()));
    }
}

} // namespace
