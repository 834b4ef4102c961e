#ifndef LEAP_BOT_HEAP_HPP
#define LEAP_BOT_HEAP_HPP

namespace leap_bot {

// Blocks of a chart's size (its canvas is about 10 MB) taken from the system and given back as
// soon as they are freed. By default the C library raises that threshold after the first such
// block is freed and keeps later ones in each thread's heap: every worker that ever drew a chart
// then keeps a canvas resident for good.
void give_back_large_blocks();

}  // namespace leap_bot

#endif  // LEAP_BOT_HEAP_HPP
