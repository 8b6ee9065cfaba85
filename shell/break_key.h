// The break key: SIGINT only sets a flag, read by the console at the start
// of each print item. Only a program that installs the handler takes the
// key; in any other the flag is never set.
#pragma once

void install_break_handler();
bool break_pending();
// Throws away keys typed ahead when standard input is a terminal.
void discard_typed_keys();
