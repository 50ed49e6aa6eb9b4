// Sorting what is mostly in order already. A file's handles come in a few ascending runs (the
// tables', the blocks', the entities', the objects'): merging the runs reads them in order,
// where a general sort of a million handles jumps about them twenty times over.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace mvk::db {

// Sorts [first, last) stably by less: by merging its ascending runs when there are few, else by
// a general stable sort.
template <class It, class Less>
void stableSortRuns(It first, It last, Less less) {
    constexpr std::size_t kFewRuns = 64;
    std::vector<It> bounds{first};
    for (It i = first; i != last;) {
        It next = std::next(i);
        if (next != last && less(*next, *i)) {
            if (bounds.size() == kFewRuns) {
                std::stable_sort(first, last, less);
                return;
            }
            bounds.push_back(next);
        }
        i = next;
    }
    bounds.push_back(last);
    // Neighbouring runs merged pairwise, round after round: each element is moved log(runs) times.
    while (bounds.size() > 2) {
        std::size_t kept = 1;
        for (std::size_t b = 0; b + 2 < bounds.size(); b += 2) {
            std::inplace_merge(bounds[b], bounds[b + 1], bounds[b + 2], less);
            bounds[kept++] = bounds[b + 2];
        }
        if (bounds.size() % 2 == 0)  // an odd run out: carried to the next round as it is
            bounds[kept++] = bounds.back();
        bounds.resize(kept);
    }
}

}  // namespace mvk::db
