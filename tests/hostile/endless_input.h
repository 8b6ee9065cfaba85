// Input without end, for a run that is converting when a signal comes: a
// listing written into a pipe by a child of its own, and how far a process
// has read.
#pragma once

#include <sys/types.h>

// A child that writes dump lines into a pipe until its reader goes; the
// caller gets the pipe's reading end, and ends the child with stop_feed.
struct Feed {
  pid_t pid = -1;
  int fd = -1;
};
Feed endless_listing();
void stop_feed(const Feed &feed);

// The bytes the process has read so far, from /proc.
long long bytes_read(pid_t pid);
