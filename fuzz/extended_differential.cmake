# SPDX-License-Identifier: MIT
# The operations' transcript built once per extended type, for the differential fuzzer and its
# corpus replay: long double against the model's software twin.
if(NOT TARGET quorvane_transcript_hardware)
  foreach(variant hardware soft)
    add_library(quorvane_transcript_${variant} STATIC ${PROJECT_SOURCE_DIR}/fuzz/operations_transcript.cpp)
    target_include_directories(quorvane_transcript_${variant} PUBLIC ${PROJECT_SOURCE_DIR}/fuzz
      PRIVATE ${PROJECT_SOURCE_DIR}/tests/model ${PROJECT_SOURCE_DIR}/harness)
    target_link_libraries(quorvane_transcript_${variant} PRIVATE quorvane_warnings)
  endforeach()
  target_link_libraries(quorvane_transcript_hardware PRIVATE quorvane_model)
  target_link_libraries(quorvane_transcript_soft PRIVATE quorvane_model_soft_twin)
endif()
