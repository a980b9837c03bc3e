# SPDX-License-Identifier: MIT
# The 32-bit DLL does its double arithmetic in SSE2 registers: x87 extended precision would
# change the look-ahead's comparisons. Disassembles the DLL (cmake -P) and requires SSE2
# double instructions and no x87 arithmetic. Variables: OBJDUMP, DLL.
execute_process(COMMAND ${OBJDUMP} -d ${DLL} OUTPUT_VARIABLE code RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d ${DLL} failed")
endif()
string(REGEX MATCHALL "\tf(ld|st|add|sub|mul|div|i?comi?p?|ucom|ild|ist|chs|abs|sqrt|xch)[a-z]*[ \t]"
       x87 "${code}")
string(REGEX MATCHALL "\t(add|sub|mul|div|u?comi|cvtsi2)sd[ \t]" sse2 "${code}")
list(LENGTH x87 x87_count)
list(LENGTH sse2 sse2_count)
if(x87_count GREATER 0)
  list(REMOVE_DUPLICATES x87)
  message(FATAL_ERROR "${DLL}: ${x87_count} x87 instructions (${x87})")
endif()
if(sse2_count EQUAL 0)
  message(FATAL_ERROR "${DLL}: no SSE2 double arithmetic found")
endif()
message(STATUS "${DLL}: ${sse2_count} SSE2 double instructions, no x87 arithmetic")
