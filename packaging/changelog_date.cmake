# The date of the changelog's top entry as seconds since 1970, the package's
# SOURCE_DATE_EPOCH. It is read from the entry's trailer line
#   " -- Name <address>  Tue, 22 Dec 2026 02:35:41 +0000"
# in CMake alone, so that no clock, no git and no date(1) decide it.

# RFC 2822 date ("Tue, 22 Dec 2026 02:35:41 +0000") -> seconds since 1970.
function(hexpair_rfc2822_epoch text out)
  set(re "^[A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9])")
  string(APPEND re " ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
  if(NOT text MATCHES "${re}")
    message(FATAL_ERROR "not an RFC 2822 date: '${text}'")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  math(EXPR time "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${CMAKE_MATCH_2} month)
  if(month LESS 0)
    message(FATAL_ERROR "no month '${CMAKE_MATCH_2}' in '${text}'")
  endif()
  # Days since 1970 by the civil calendar, counted in years that start on
  # 1 March, so that the leap day is the last day of its year.
  if(month LESS 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 10")
  else()
    math(EXPR month "${month} - 2")
  endif()
  math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400
                  + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
  # The clock time is local to the offset: UTC is that time less the offset.
  math(EXPR seconds "${days} * 86400 + ${time} - ${offset}")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

# The first trailer line of a Debian changelog -> seconds since 1970.
function(hexpair_changelog_epoch changelog out)
  file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
  if(NOT trailer MATCHES "^ -- .*>  (.*)$")
    message(FATAL_ERROR "${changelog}: no trailer line ' -- Name <address>  date'")
  endif()
  hexpair_rfc2822_epoch("${CMAKE_MATCH_1}" seconds)
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()
