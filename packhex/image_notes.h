// The ";@" comment lines of a listing of an image, as dumphex --from writes
// them and packhex --to reads them: ";@start 08000131" (or ";@start
// 0000:7C00", a segment and an offset) and ";@header "TEXT"" (or
// ";@header" and hex tokens). For a binary output they stay comments.
#pragma once

#include "image_records.h"
#include "listing_line.h"

#include <string_view>

// A line that begins with ";@start" or ";@header" and a separator or its
// end: a note for the image, not a comment.
bool is_image_note(std::string_view line);

// Reads the note into the records' start or header; the fault of a value
// that is none (its token), of a second note of its kind (";@start"), or
// of a header longer than an S0 record holds.
LineFault read_image_note(std::string_view line, ImageRecords &r);
