#!/usr/bin/env python3
"""A process's CPU time against a C++ "hello" (g++ -O2), both pinned to one core, interleaved.

usage: onestep_vs_hello.py [--core N] [--runs N] -- PROGRAM ARGS... [-- PROGRAM ARGS...]...

Each round runs hello and every program given, in turn, counted two ways with
`perf stat -e task-clock`:
  inside:  taskset -c N perf stat ... PROGRAM   (the program alone)
  around:  perf stat ... taskset -c N PROGRAM   (with taskset's own start)
and prints, per way, the medians, worst and best in milliseconds and each
program's median against hello's. Run it by hand on a Release build, on a
core nothing else runs on, with the load (/proc/loadavg, printed) noted
beside the figures. The one-step run of the 1,000-stock model, for example:

  GENERATOR.py 1000 8 DIR   (then FINAL TIME and SAVEPER set to one TIME STEP in DIR/perf.mdl)
  model-builder DIR/perf.mdl DIR/perf.qmf; delvosim-run DIR/perf.qmf > /dev/null   (the set-up's record)
  onestep_vs_hello.py --core 6 -- BIN/delvosim-run DIR/perf.qmf -- BIN/delvosim-run --help
"""
import os, statistics, subprocess, sys, tempfile


def task_clock(cmd, core, way):
    fd, out = tempfile.mkstemp()
    os.close(fd)
    stat = ['perf', 'stat', '-x,', '-e', 'task-clock', '-o', out]
    pin = ['taskset', '-c', str(core)]
    full = pin + stat + cmd if way == 'inside' else stat + pin + cmd
    try:
        if subprocess.run(full, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
            sys.exit('failed: ' + ' '.join(full))
        for line in open(out):
            fields = line.split(',')
            if len(fields) > 2 and fields[2] == 'task-clock':
                return float(fields[0])
    finally:
        os.unlink(out)
    sys.exit('no task-clock from perf stat')


def main():
    args, core, runs = sys.argv[1:], 6, 31
    while args and args[0] != '--':
        if args[0] in ('--core', '--runs') and len(args) > 1:
            core, runs = (int(args[1]), runs) if args[0] == '--core' else (core, int(args[1]))
            args = args[2:]
        else:
            sys.exit(__doc__)
    programs = [p.split('\0') for p in '\0'.join(args[1:]).split('\0--\0') if p]
    if not programs:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as work:
        hello = os.path.join(work, 'hello')
        with open(hello + '.cpp', 'w') as source:
            source.write('#include <iostream>\nint main() { std::cout << "hello\\n"; }\n')
        subprocess.run(['g++', '-O2', hello + '.cpp', '-o', hello], check=True)
        commands = [[hello]] + programs
        times = {(way, i): [] for way in ('inside', 'around') for i in range(len(commands))}
        load_before = open('/proc/loadavg').read().split()[:3]
        for way in ('inside', 'around'):  # caches warmed
            for command in commands:
                task_clock(command, core, way)
        for _ in range(runs):
            for way in ('inside', 'around'):
                for i, command in enumerate(commands):
                    times[(way, i)].append(task_clock(command, core, way))
        load_after = open('/proc/loadavg').read().split()[:3]
    print(f'core {core}, {runs} interleaved rounds, load {" ".join(load_before)} -> {" ".join(load_after)}')
    for way in ('inside', 'around'):
        hello_median = statistics.median(times[(way, 0)])
        for i, command in enumerate(commands):
            t = times[(way, i)]
            name = 'hello' if i == 0 else ' '.join(command)
            print(f'  {way:6} {name[-56:]:56} median {statistics.median(t):7.2f} worst {max(t):7.2f} '
                  f'best {min(t):7.2f} ms  x{statistics.median(t) / hello_median:5.2f}')


main()
