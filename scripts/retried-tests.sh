#!/usr/bin/env bash
# Names the tests of the last ctest run that failed and then passed on
# ctest's retry (`--repeat until-pass:2`), so that a test which fails now and
# then is found before it fails twice. Reads the run's log, in which every run
# of a test begins with the line "I/N Testing: NAME" and ends with its result
# line ("Test Passed." or another) followed by '"NAME" end time: ...'; an end
# line with another name than the run's (a test's output can hold anything)
# is passed over. Prints nothing when no test needed its retry, and always
# exits 0: the caller keeps ctest's own status.
#
#   scripts/retried-tests.sh [LOG]   (default Testing/Temporary/LastTest.log)
log=${1:-Testing/Temporary/LastTest.log}
[ -r "$log" ] || exit 0
awk '
  match($0, /^[0-9]+\/[0-9]+ Testing: /) { run = substr($0, RLENGTH + 1) }
  # A run ends with the dashes, its result and the end time, in that order.
  match($0, /^".*" end time: /) && before == "----------------------------------------------------------" &&
      substr($0, 2, RLENGTH - 13) == run {
    name = run
    run = ""
    if (last == "Test Passed.") {
      if (failed[name] && !(name in retried)) { retried[name] = 1; order[++n] = name }
    } else {
      failed[name] = 1
    }
  }
  { before = last; last = $0 }
  END {
    if (n == 0) exit
    print ""
    printf "Passed only on a retry (%d; the output of their failed runs is in %s):\n", n, FILENAME
    for (i = 1; i <= n; ++i) print "    " order[i]
  }
' "$log"
exit 0
