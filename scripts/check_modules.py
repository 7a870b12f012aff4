#!/usr/bin/env python3
"""Checks the include edges between the platform modules under src/platform.

The order is cmake/modules.txt: one level a line, bottom up. A module includes
only modules on lower lines (so there is no cycle), never a module on its own
line; a module's internal/ folder is included only by the module itself (and by
its own tests, tests/platform/NAME/, and benchmark, bench/NAME_bench.cpp);
platform code never includes game or program code. Prints the module graph and
exits 0, or prints every offending include and exits 1.

  scripts/check_modules.py [ROOT]    the source tree (default: this one)
  scripts/check_modules.py --self-test
"""
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')
SOURCES = ('.h', '.hpp', '.cpp', '.cc', '.inc')

# Known edges still being moved out, each exactly one file and one header
# (none now).
PENDING = set()


def read_levels(root):
    levels = {}
    with open(os.path.join(root, 'cmake', 'modules.txt')) as f:
        lines = [line.split('#', 1)[0].split() for line in f]
    for level, names in enumerate(n for n in lines if n):
        for name in names:
            levels[name] = level
    return levels


def includes(path):
    with open(path, errors='replace') as f:
        for n, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield n, m.group(1)


def walk(root, top):
    base = os.path.join(root, top)
    for d, _, files in os.walk(base):
        for name in sorted(files):
            if name.endswith(SOURCES):
                full = os.path.join(d, name)
                yield os.path.relpath(full, root).replace(os.sep, '/'), full


def find_cycle(graph):
    state, stack = {}, []

    def visit(m):
        state[m] = 1
        stack.append(m)
        for n in sorted(graph.get(m, ())):
            if state.get(n) == 1:
                return stack[stack.index(n):] + [n]
            if n not in state:
                c = visit(n)
                if c:
                    return c
        stack.pop()
        state[m] = 2
        return None

    for m in sorted(graph):
        if m not in state:
            c = visit(m)
            if c:
                return c
    return None


def check(root, out=sys.stdout):
    levels = read_levels(root)
    problems = []
    graph = {}
    counts = {}
    for rel, full in walk(root, 'src/platform'):
        mod = rel.split('/')[2]
        if mod not in levels:
            problems.append(f'{rel}: module "{mod}" is not in cmake/modules.txt')
            continue
        for line, inc in includes(full):
            where = f'{rel}:{line}: #include "{inc}"'
            parts = inc.split('/')
            if parts[0] != 'platform':
                if '/' in inc and not os.path.exists(os.path.join(os.path.dirname(full), inc)) \
                        and os.path.exists(os.path.join(root, 'src', inc)):
                    problems.append(f'{where}: platform code includes game or program code')
                continue
            dep = parts[1] if len(parts) > 2 else ''
            if dep not in levels:
                problems.append(f'{where}: no platform module "{dep}"')
                continue
            if dep == mod:
                continue
            if (rel, inc) in PENDING:
                continue
            if 'internal' in parts[2:-1]:
                problems.append(f'{where}: the internals of {dep} are included from {mod}')
            if levels[dep] == levels[mod]:
                problems.append(f'{where}: {mod} and {dep} are on one level and do not include each other')
            elif levels[dep] > levels[mod]:
                problems.append(f'{where}: {mod} includes {dep}, a module above it')
            graph.setdefault(mod, set()).add(dep)
            counts[(mod, dep)] = counts.get((mod, dep), 0) + 1
    # Internals from outside the platform layer.
    for top in ('src', 'tests', 'bench', 'fuzz'):
        for rel, full in walk(root, top):
            if rel.startswith('src/platform/'):
                continue
            for line, inc in includes(full):
                parts = inc.split('/')
                if parts[0] != 'platform' or 'internal' not in parts[2:-1]:
                    continue
                dep = parts[1]
                if rel.startswith(f'tests/platform/{dep}/') or rel == f'bench/{dep}_bench.cpp':
                    continue
                problems.append(f'{rel}:{line}: #include "{inc}": the internals of {dep} are included from outside it')
    cycle = find_cycle(graph)
    if cycle:
        problems.append('include cycle between modules: ' + ' -> '.join(cycle))
    if problems:
        for p in problems:
            print(p, file=out)
        print(f'{len(problems)} include(s) break the module order of cmake/modules.txt', file=out)
        return 1
    for mod in sorted(levels, key=lambda m: (levels[m], m)):
        deps = sorted(graph.get(mod, ()), key=lambda m: (levels[m], m))
        print(f'{mod}: ' + (', '.join(f'{d} ({counts[(mod, d)]})' for d in deps) or '-'), file=out)
    return 0


def self_test():
    """The check itself: a clean tree passes, each kind of fault is found."""
    order = 'core\nnet render\nui\n'
    clean = {'src/platform/core/A.h': '',
             'src/platform/render/R.h': '#include "platform/core/A.h"\n',
             'src/platform/render/internal/B.h': '',
             'src/platform/render/R.cpp': '#include "platform/render/internal/B.h"\n',
             'src/platform/ui/U.cpp': '#include "platform/render/R.h"\n',
             'tests/platform/render/T.cpp': '#include "platform/render/internal/B.h"\n',
             'src/Game/G.h': ''}
    faults = {
        'upward': ({'src/platform/core/A.cpp': '#include "platform/ui/U.h"\n'}, 'a module above it'),
        'one level': ({'src/platform/net/N.cpp': '#include "platform/render/R.h"\n'}, 'on one level'),
        'internal': ({'src/platform/ui/V.cpp': '#include "platform/render/internal/B.h"\n'}, 'internals of render'),
        'internal outside': ({'src/Game/G.cpp': '#include "platform/render/internal/B.h"\n'}, 'outside it'),
        'game code': ({'src/platform/ui/W.cpp': '#include "Game/G.h"\n'}, 'game or program code'),
        'unknown module': ({'src/platform/audio/S.cpp': ''}, 'not in cmake/modules.txt'),
    }
    failed = 0
    for name, (extra, expect) in [('clean', ({}, None))] + list(faults.items()):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, 'cmake'))
            with open(os.path.join(root, 'cmake', 'modules.txt'), 'w') as f:
                f.write(order)
            for rel, text in {**clean, **extra}.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), 'w') as f:
                    f.write(text)

            class Out:
                text = ''

                def write(self, s):
                    self.text += s

            out = Out()
            rc = check(root, out)
            ok = rc == 0 if expect is None else rc == 1 and expect in out.text
            if not ok:
                failed += 1
                print(f'self-test {name}: exit {rc}\n{out.text}')
    print('self-test: ' + ('failed' if failed else 'passed'))
    return 1 if failed else 0


if __name__ == '__main__':
    if sys.argv[1:] == ['--self-test']:
        sys.exit(self_test())
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    sys.exit(check(sys.argv[1] if len(sys.argv) > 1 else here))
