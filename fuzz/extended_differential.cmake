# SPDX-License-Identifier: MIT
# The operations' transcript: quorvane_transcript with the build's own extended type, and
# quorvane_transcript_soft_twin with the model's software twin where the build has one.
if(NOT TARGET quorvane_transcript)
  set(variants quorvane_transcript)
  if(TARGET quorvane_model_soft_twin)
    list(APPEND variants quorvane_transcript_soft_twin)
  endif()
  foreach(variant ${variants})
    add_library(${variant} STATIC ${PROJECT_SOURCE_DIR}/fuzz/operations_transcript.cpp)
    target_include_directories(${variant} PUBLIC ${PROJECT_SOURCE_DIR}/fuzz
      PRIVATE ${PROJECT_SOURCE_DIR}/tests/model ${PROJECT_SOURCE_DIR}/harness)
    target_link_libraries(${variant} PRIVATE quorvane_warnings)
  endforeach()
  target_link_libraries(quorvane_transcript PRIVATE quorvane_model)
  if(TARGET quorvane_model_soft_twin)
    target_link_libraries(quorvane_transcript_soft_twin PRIVATE quorvane_model_soft_twin)
  endif()
endif()
