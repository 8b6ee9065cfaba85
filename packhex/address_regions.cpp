// Address labels judged against the address the bytes before them give.
#include "address_regions.h"

#include "address_label.h"
#include "scanner.h"

namespace {

// The fault of the label token at its place in the line.
LineFault label_fault(std::string_view line, std::string_view token,
                      Fault kind) {
  // The column counts from 1, and the subtraction needs the token to be a view into this same
  // line: a label after two blanks gets column 3.
  return {static_cast<std::size_t>(token.data() - line.data()) + 1,
          static_cast<std::uint32_t>(token.size()), kind};
}

std::string_view first_token(std::string_view line) {
  Scanner s;
  start_scan(s, line);
  skip_separators(s);
  take_token(s);
  return s.token;
}

} // namespace

Regions regions_for(bool checked, bool gaps_allowed, bool origin_given) {
  Regions r;
  r.checked = checked;
  r.gaps_allowed = gaps_allowed;
  r.origin_known = origin_given;
  r.region_ended = origin_given; // a first label above the origin: a gap
  return r;
}

bool may_have_label(std::string_view line) {
  // The first character that is no separator decides alone; an empty or blank line gives false.
  for (char ch : line)
    if (!is_separator(static_cast<unsigned char>(ch))) return ch == '/';
  return false;
}

LabelVerdict judge_label(const Regions &r, std::string_view line,
                         std::uint64_t address) {
  const std::string_view token = first_token(line);
  LabelVerdict v;
  v.token = label_fault(line, token, Fault::none);
  // Tested before the address is read, so a token with text joined to it leaves the verdict
  // without an address, checked or not.
  if (has_text_joined(token)) {
    if (r.checked) v.fault = label_fault(line, token, Fault::label_with_text);
    return v;
  }
  if (!is_address_label(token)) return v; // a name
  v.address = label_address(token);
  if (!r.checked) {
    // Only told: moves stays false, so the bytes run on. After an end label of 20h, a label of 30h
    // gives from 20h, to 30h.
    if (r.end_label && v.address && *v.address > *r.end_label && !r.gap_told) {
      v.closed_gap = true;
      v.from = *r.end_label;
      v.to = *v.address;
    }
    return v;
  }
  if (!v.address) { // fits no address
    v.fault = label_fault(line, token, Fault::address_mismatch);
  } else if (!r.origin_known) {
    v.moves = true;
    v.to = *v.address;
  } else if (*v.address == address) {
    // fits
  } else if (!r.region_ended) {
    // While a region goes on, a difference either way is a mismatch; going back and leaving a gap
    // are told apart only after an end label or a given origin.
    v.fault = label_fault(line, token, Fault::address_mismatch);
  } else if (*v.address < address) {
    v.fault = label_fault(line, token, Fault::address_goes_back);
  } else if (!r.gaps_allowed) {
    v.fault = label_fault(line, token, Fault::gap_without_fill);
  } else {
    // With the next byte due at 10h, a label of 40h leaves a gap of 30h bytes.
    v.moves = v.gap = true;
    v.from = address;
    v.to = *v.address;
  }
  return v;
}

std::optional<std::uint64_t> line_label_address(std::string_view line) {
  const std::string_view token = first_token(line);
  if (has_text_joined(token) || !is_address_label(token)) return {};
  return label_address(token);
}

LabelVerdict judge_offset(const Regions &r, std::optional<std::uint64_t> offset,
                          const LineFault &token, std::uint64_t address) {
  LabelVerdict v;
  v.token = token;
  v.address = offset;
  auto fault = [&](Fault kind) {
    v.fault = {token.column, token.length, kind};
    return v;
  };
  // No offset is a fault even before the origin is known, and r.checked is not asked.
  if (!offset) return fault(Fault::offset_mismatch);
  if (!r.origin_known) {
    v.moves = true;
    v.to = *offset;
  } else if (*offset != address) {
    if (*offset < address) return fault(Fault::offset_mismatch);
    // Repeated bytes come first: with them a gap passes whatever region_ended and gaps_allowed
    // say.
    if (!r.repeated.empty()) {
      v.repeat = true;
    } else if (!r.region_ended) {
      return fault(Fault::offset_mismatch);
    } else if (!r.gaps_allowed) {
      return fault(Fault::gap_without_fill);
    }
    v.moves = v.gap = true;
    v.from = address;
    v.to = *offset;
  }
  return v;
}

void moved(Regions &r) {
  r.origin_known = true;
  // A second label before any byte must now equal the address; end_label stays until bytes_came
  // resets it.
  r.region_ended = false;
}

void region_ended_at(Regions &r, std::uint64_t address) {
  r.origin_known = true;
  r.region_ended = true;
  r.end_label = address;
}
