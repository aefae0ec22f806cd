# Runs CheckLayering.cmake on the tree in broken/, where each kind of breach occurs once beside
# includes that are allowed, and checks that it fails and reports exactly those breaches.
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/broken -DFOLDERS=low:mid:high
    -P ${CMAKE_CURRENT_LIST_DIR}/CheckLayering.cmake
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a broken tree:\n${report}")
endif()
set(expected
  [[low/Low.h: includes "high/High.h" of high, which low may not use]]
  [[tests/low/LowTest.cpp: includes "mid/Mid.h" of mid, which low may not use]]
  [[low/CMakeLists.txt: links cm_mid, but no file of low includes mid]]
  [[mid/Mid.h: includes the test file "tests/support/Fixture.h"]]
  [[mid/CMakeLists.txt: does not link cm_low, although mid includes low]]
  [[high/High.cpp: "../../outside.h" leaves the source tree]]
  [[high/High.cpp: "nowhere/Thing.h" is in no library folder]]
  [[7 layering breach(es)]])
foreach(line ${expected})
  string(FIND "${report}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not report: ${line}\n${report}")
  endif()
endforeach()
message("every breach was found")
