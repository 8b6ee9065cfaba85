// Memory held back for the way out of a run that memory ran out on: the
// exceptions that carry the failure to the run frame need memory of their
// own, and the runtime's pool for them is missing where memory was short
// before main began.
#pragma once

// Takes the spare and has the first allocation that fails give it back
// before std::bad_alloc is thrown, so that the throw, and the stop that
// follows it, find memory; false, and nothing changed, when the spare
// cannot be had.
bool hold_spare_memory();
// Gives the spare back, if it is still held, for a stop about to be thrown:
// every stop ends the run, and memory may have run out without an
// allocation of the program's own failing first.
void give_back_spare_memory();
