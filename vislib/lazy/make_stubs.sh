#!/usr/bin/env bash
# Writes the assembly of the lazy libraries' stubs (lazy_loader.cpp says how
# they work): one stub for each function the library's objects call that one
# of the lazily loaded libraries defines.
# Usage: make_stubs.sh OUTPUT.S OBJECT_LIST SONAME=PATH...
set -euo pipefail
output=$1
objects=$2
shift 2
called=$(mktemp)
trap 'rm -f "$called" "$called".*' EXIT
tr ';' '\n' < "$objects" | xargs nm -u --format=posix | awk '$2 == "U" {print $1}' | sort -u > "$called"

{
  echo '# Made by make_stubs.sh at build time.'
  echo '    .section .note.GNU-stack,"",@progbits'
  index=0
  library=0
  names=()
  libraries=()
  for pair in "$@"; do
    soname=${pair%%=*}
    path=${pair#*=}
    libraries+=("$soname")
    # Functions of the library's own (T), not weak copies of others' inline code.
    nm -D --defined-only --format=posix "$path" | awk '$2 == "T" {sub(/@.*/, "", $1); print $1}' | sort -u > "$called.defined"
    for name in $(comm -12 "$called" "$called.defined"); do
      echo "    .text"
      echo "    .globl $name"
      echo "    .hidden $name"
      echo "    .type $name, @function"
      echo "$name:"
      echo "    jmp *vislib_lazy_slots+$((8 * index))(%rip)"
      echo ".Lresolve_$index:"
      echo "    pushq \$$index"
      echo "    jmp vislib_lazy_enter"
      echo "    .size $name, .-$name"
      names+=("$name:$library")
      index=$((index + 1))
    done
    library=$((library + 1))
  done

  echo "    .data"
  echo "    .balign 8"
  echo "    .globl vislib_lazy_slots"
  echo "    .hidden vislib_lazy_slots"
  echo "vislib_lazy_slots:"
  for ((i = 0; i < index; ++i)); do echo "    .quad .Lresolve_$i"; done
  echo "    .section .data.rel.ro,\"aw\""
  echo "    .balign 8"
  echo "    .globl vislib_lazy_symbol_count"
  echo "    .hidden vislib_lazy_symbol_count"
  echo "vislib_lazy_symbol_count:"
  echo "    .quad $index"
  echo "    .globl vislib_lazy_symbols"
  echo "    .hidden vislib_lazy_symbols"
  echo "vislib_lazy_symbols:"
  for ((i = 0; i < index; ++i)); do
    echo "    .quad .Lname_$i"
    echo "    .quad ${names[$i]##*:}"
  done
  echo "    .globl vislib_lazy_library_count"
  echo "    .hidden vislib_lazy_library_count"
  echo "vislib_lazy_library_count:"
  echo "    .quad ${#libraries[@]}"
  echo "    .globl vislib_lazy_libraries"
  echo "    .hidden vislib_lazy_libraries"
  echo "vislib_lazy_libraries:"
  for ((i = 0; i < ${#libraries[@]}; ++i)); do echo "    .quad .Llibrary_$i"; done
  for ((i = 0; i < index; ++i)); do echo ".Lname_$i: .asciz \"${names[$i]%:*}\""; done
  for ((i = 0; i < ${#libraries[@]}; ++i)); do echo ".Llibrary_$i: .asciz \"${libraries[$i]}\""; done
} > "$output.tmp"
mv "$output.tmp" "$output"
