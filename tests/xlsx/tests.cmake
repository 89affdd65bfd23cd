# The XLSX output: its tables in C++, and the workbooks read back by a real
# reader (openpyxl, Debian's /usr/bin/python3) against the JSON output.
if(TARGET vwks_xlsx)
  if(TARGET vwks_xlsx_tests)
    target_link_libraries(vwks_xlsx_tests PRIVATE vwks_xlsx vwks_api)
  endif()
  add_executable(vwks_xlsx_sheets ${CMAKE_CURRENT_SOURCE_DIR}/xlsx/make_xlsx_sheets.cpp)
  target_link_libraries(vwks_xlsx_sheets PRIVATE vwks_test_support)
  add_test(NAME xlsx_read_back
           COMMAND /usr/bin/python3 -m pytest -q -p no:cacheprovider ${CMAKE_CURRENT_SOURCE_DIR}/xlsx/read_back_test.py)
  set_tests_properties(xlsx_read_back PROPERTIES
    ENVIRONMENT "VWKS=$<TARGET_FILE:vwks>;VWKS_XLSX_SHEETS=$<TARGET_FILE:vwks_xlsx_sheets>;VWKS_SAMPLES=${CMAKE_SOURCE_DIR}/examples;VWKS_FILTER=$<TARGET_FILE:vwksfilter>")
endif()
