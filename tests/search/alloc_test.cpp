// Counts every heap allocation of this test program, to show that a search allocates per
// search and per reported iteration, never per node.
#include <cstdlib>
#include <new>

#include "common/search_fixture.h"

namespace {
unsigned long allocations = 0;
}

// GCC pairs the replaced operators with the library's own and warns of a mismatch that the
// replacement below does not have.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    allocations++;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(Allocation, SearchDoesNotAllocatePerNode) {
    const char* fen = TWO_KNIGHTS;
    Board b = board_from(fen);
    auto engine = make_engine();
    engine->set_fixed_time(1048576);
    // A game's worth of positions behind the root, as during play.
    for (int i = 0; i < 200; i++) {
        Board p = b;
        p.hash = hash_t(i) * 0x9E3779B97F4A7C15ull + 7;
        engine->rt_push(p);
    }
    Move_Vector pv;
    testing::internal::CaptureStdout();
    engine->compute_pv(b, 4, pv);  // once, so that what a first search sets up is behind us
    unsigned long before = allocations;
    engine->compute_pv(b, 7, pv);
    unsigned long used = allocations - before;
    testing::internal::GetCapturedStdout();
    uint64_t searched = 0;
    for (uint64_t n : stats_of(*engine).nodes_at_depth) searched += n;
    EXPECT_GT(searched, 50000u);
    EXPECT_LT(used, 2000u) << "allocations for " << searched << " nodes";
}

}  // namespace
