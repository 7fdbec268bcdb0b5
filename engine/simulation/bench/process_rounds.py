#!/usr/bin/env python3
"""Whole processes' CPU time against the first one given, in interleaved rounds on one core.

usage: process_rounds.py [--core N] [--rounds N] -- PROGRAM ARGS... [-- PROGRAM ARGS...]...

Each round runs every program once, in turn, pinned to core N (this script
pins itself and starts each program by posix_spawn, so neither a taskset
process nor a copy of this interpreter is counted), its standard output and
error thrown away. A process's CPU is its user and system
time from wait4, to the microsecond. For each program the script prints the
median, best and worst CPU in milliseconds and the median of its per-round
ratios against the first program; a machine loaded by others moves whole
rounds, which the ratios inside a round cancel. The load (/proc/loadavg)
before and after is printed for the figures' note.

Run it by hand on a Release build, for example delvosim-run on the
performance model against the same model compiled as C, at 1,000 steps:

  GENERATOR.py 100 1000 DIR; model-builder DIR/perf.mdl DIR/perf.qmf
  gcc -O2 -o DIR/c DIR/perf.c -lm
  process_rounds.py --core 6 -- DIR/c -- BIN/delvosim-run DIR/perf.qmf

Any other compiled program of the same model goes in as one more program.
"""
import os, shutil, statistics, sys


def cpu_of(command):
    # posix_spawn starts the child without copying this interpreter's
    # address space (a fork's page tables and its copied pages would be
    # counted to the child); the child inherits the core this script runs on.
    actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    pid = os.posix_spawn(command[0], command, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        sys.exit('failed: ' + ' '.join(command))
    return (usage.ru_utime + usage.ru_stime) * 1000.0


def main():
    args, core, rounds = sys.argv[1:], 6, 31
    while args and args[0] != '--':
        if args[0] in ('--core', '--rounds') and len(args) > 1:
            if args[0] == '--core':
                core = int(args[1])
            else:
                rounds = int(args[1])
            args = args[2:]
        else:
            sys.exit(__doc__)
    programs = [p.split('\0') for p in '\0'.join(args[1:]).split('\0--\0') if p]
    if not programs:
        sys.exit(__doc__)
    programs = [[os.path.abspath(p[0]) if os.sep in p[0] else shutil.which(p[0]) or p[0]] + p[1:] for p in programs]
    os.sched_setaffinity(0, {core})
    load_before = open('/proc/loadavg').read().split()[:3]
    for command in programs:  # caches warmed
        cpu_of(command)
    times = [[] for _ in programs]
    for _ in range(rounds):
        for i, command in enumerate(programs):
            times[i].append(cpu_of(command))
    load_after = open('/proc/loadavg').read().split()[:3]
    print(f'core {core}, {rounds} interleaved rounds, load {" ".join(load_before)} -> {" ".join(load_after)}')
    for i, command in enumerate(programs):
        t = times[i]
        ratios = [a / b for a, b in zip(t, times[0]) if b > 0]
        ratio = statistics.median(ratios) if ratios else float('nan')
        name = ' '.join(command)
        print(f'  {name[-60:]:60} median {statistics.median(t):7.2f} best {min(t):7.2f} '
              f'worst {max(t):7.2f} ms  x{ratio:5.2f}')


main()
