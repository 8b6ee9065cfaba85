// The break key of packhex: SIGINT only sets a flag, read by the console at
// the start of each print item.
#pragma once

void install_break_handler();
bool break_pending();
// Throws away keys typed ahead when standard input is a terminal.
void discard_typed_keys();
