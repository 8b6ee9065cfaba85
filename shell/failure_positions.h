// The failure position shown after " at pgm-ctr:": one fixed number for each
// place in either program whose operation can fail.
#pragma once

enum class FailurePosition : int {
  // either program: memory ran out outside the places below
  out_of_memory = 10,
  // dumphex
  dump_open_input = 110,
  dump_file_length = 120,
  dump_record_count = 130,
  dump_open_output = 140,
  dump_read_record = 150,
  dump_write_line = 160,
  dump_write_line_end = 170,
  dump_close_input = 180,
  dump_close_output = 190,
  // packhex
  pack_open_input = 210,
  pack_open_output = 220,
  pack_end_test = 230,
  pack_read_line = 240,
  pack_convert_line = 245, // the token and the pending bytes of a line
  pack_write_block = 250,
  pack_close_input = 260,
  pack_close_output = 270,
};
