// SPDX-License-Identifier: MIT
// A start-up probe's resident memory by what it holds, read from /proc/self/smaps, as one line.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

// Resident kibibytes of a process at one moment, by what the pages hold.
struct ResidentMemory {
    long program_code_kib = 0; // the program file's executable pages
    long program_data_kib = 0; // the rest of the program file: headers, constants, relocated data
    long other_files_kib = 0;  // every other file: shared libraries, fonts, caches
    long anonymous_kib = 0;    // no file: heap, stacks, the copies written into private mappings

    long program_code() const { return program_code_kib; }
    long program_data() const { return program_data_kib; }
    long program_file() const { return program_code_kib + program_data_kib; }
    long other_files() const { return other_files_kib; }
    long anonymous() const { return anonymous_kib; }
    long total() const { return program_file() + other_files_kib + anonymous_kib; }
};

// The calling process's resident memory now. It reads with a buffer on the stack, so that the
// measure adds no page of heap to what it measures.
ResidentMemory resident_memory_of_this_process();

// The line a probe prints and the benchmark reads back ("resident" and the four figures).
void print_resident_memory(std::FILE* stream, const ResidentMemory& memory);
std::optional<ResidentMemory> parse_resident_memory(const std::string& line);
