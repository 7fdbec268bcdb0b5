#!/bin/sh
# A program's command line as a user meets it: --help exits 0 with the usage
# line first and a line of its own describing every option that the usage
# names; a wrong option is a usage error (status 2, the option named and the
# usage line on standard error), one of any length named by its start.
# Arguments: the program, and its name as its usage line gives it.
program="$1"
name="$2"
help=$("$program" --help 2>&1)
status=$?
[ $status -eq 0 ] || { echo "--help ended with status $status:"; printf '%s\n' "$help"; exit 1; }
printf '%s\n' "$help" | head -1 | grep -q "^usage: $name" || { echo "no usage line first:"; printf '%s\n' "$help"; exit 1; }
# The usage: its first line and the indented lines that follow it.
options=$(printf '%s\n' "$help" | awk 'NR == 1 || (u && /^ /) { u = 1; print; next } { exit }' |
  grep -o -- '--[a-z][a-z-]*' | sort -u)
for option in $options --help; do
  printf '%s\n' "$help" | grep -Eq -- "^ +(-[a-z], )?$option( |$)" ||
    { echo "$option is not described:"; printf '%s\n' "$help"; exit 1; }
done
said=$("$program" --no-such-option 2>&1 > /dev/null)
status=$?
[ $status -eq 2 ] || { echo "a wrong option ended with status $status:"; printf '%s\n' "$said"; exit 1; }
printf '%s\n' "$said" | grep -q -- "--no-such-option" && printf '%s\n' "$said" | grep -q "^usage: $name" ||
  { echo "the usage error does not say what and how:"; printf '%s\n' "$said"; exit 1; }
# An option of any length is named by its start: the message stays short.
long=$(printf '%0100000d' 0 | tr 0 x)
said=$("$program" "--$long" 2>&1 > /dev/null)
[ ${#said} -lt 4000 ] && printf '%s\n' "$said" | grep -q -- "--xxxxxxxxxx" ||
  { echo "a long option is not named by its start alone (${#said} characters said)"; exit 1; }
echo "help and usage: ok"
