#!/usr/bin/env python3
"""Holds the sources to the names rule of docs/ARCHITECTURE.md "Names".

clang-tidy's readability-identifier-naming reads every unit of the build (src/, tools/, tests/,
bench/, and the fuzz targets of tests/fuzz, which build only in a tree of their own) as the
compiler does, and reports each name that differs from the style names.clang-tidy gives its
kind; it passes over what the compiler already fixes, an override's name. Each report is
qualified from the braces around its place and let through when docs/kept-names.txt lists it;
a public field is judged by its record, m_ in a class and camelCase in a struct, which
clang-tidy cannot tell apart. Parameters, locals and structured bindings (read from the text:
clang-tidy does not look at them) never pass, and a line of the list that no report needs
fails, so the list holds just what nothing else can check.

Each unit's reports are kept in the build folder under the contents of the unit, of every file of
the source and build folders it reads (as clang-tidy lists them) and of the styles, so a run reads
again only what changed. The last eight versions of each unit are kept, so undoing an edit or
switching back to a branch reads nothing again.

    checknames.py <source folder> <build folder>
        checks the whole build and the list.
    checknames.py --expect-marked <source folder> <build folder> <file>...
        checks only the files given, with the list, and passes when the breaches found are the
        lines marked "// names: breach" and no others; the list's unneeded lines are not looked
        at.
"""
import bisect
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

# clang-tidy 22 leaves the declarations of system headers unmatched, which it would not report
# anyway: a unit costs little more than its parsing, about half of what clang-tidy 14 took.
CLANG_TIDY = os.environ.get('PELLORIN_CLANG_TIDY', 'clang-tidy-22')
# Versions of each unit whose findings are kept; the cache holds at most this many entries for
# each unit of the build, the least recently used going first.
KEEP = 8
ENTRY = re.compile(r'^([0-9a-f]{16})-([0-9a-f]{64})$')
# -H: each file the unit reads, one a line on the error stream, dots for its depth.
INCLUDED = re.compile(r'^\.+ (.+)$')
FINDING = re.compile(r"^(.+?):(\d+):(\d+): warning: invalid case style for ([a-z ]+) '([^']+)'"
                     r" \[readability-identifier-naming\]$")
ERROR = re.compile(r'^(.+?):(\d+):(\d+): error: (.*)$')
# auto [a, b], auto &[a, b], auto &&[a, b]
BINDING = re.compile(r'\bauto\s*(?:&{1,2}\s*)?\[([^\]]*)\]')
CAMEL = re.compile(r'[a-z][a-zA-Z0-9]*')
MEMBER = re.compile(r'm_[a-z][a-zA-Z0-9]*')
RECORD = re.compile(r'\b(class|struct|union)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)[^()]*$')
ENUM = re.compile(r'\benum\b(?:\s+(?:class|struct)\s+(\w+))?')
NAMESPACE = re.compile(r'\bnamespace\s+(\w+)\s*$')
TEMPLATE = re.compile(r'\btemplate\s*<.*?>\s*(?=(?:class|struct|union)\b)', re.S)
LITERAL = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\((?:.|\n)*?\)\1"|"(?:\\.|[^"\\\n])*"'
                     r"|'(?:\\.|[^'\\\n])*'", re.S)
MARK = '// names: breach'
# What parameters and locals are: no list lets them keep a capital.
ALWAYS_CAMEL = {'parameter', 'local variable', 'local constant', 'static variable',
                'static constant', 'variable'}
# What the rule asks of each kind clang-tidy names; any other kind is camelCase.
ASKED = {'global variable': 'g_ and camelCase', 'private member': 'm_ and camelCase',
         'protected member': 'm_ and camelCase', 'class member': 'm_ and camelCase',
         'class constant': 'm_ and camelCase', 'class': 'PascalCase', 'struct': 'PascalCase',
         'union': 'PascalCase', 'enum': 'PascalCase', 'type alias': 'PascalCase',
         'typedef': 'PascalCase', 'enum constant': 'PascalCase', 'scoped enum constant': 'PascalCase'}

expect_marked = sys.argv[1:2] == ['--expect-marked']
args = sys.argv[2:] if expect_marked else sys.argv[1:]
if len(args) < 2 or (expect_marked and len(args) < 3):
    sys.exit(__doc__)
root = os.path.realpath(args[0])
build = os.path.realpath(args[1])
config_path = os.path.join(root, 'tools', 'checknames', 'names.clang-tidy')


def read_kept():
    kept = set()
    with open(os.path.join(root, 'docs', 'kept-names.txt'), encoding='utf-8') as listing:
        for line in listing:
            line = line.strip()
            if line and not line.startswith('#'):
                kept.add(line)
    return kept


def own(path):
    return path.startswith(root + os.sep) and not path.startswith(build + os.sep)


def units():
    """(source file, compiler arguments, folder) of each unit to read."""
    try:
        with open(os.path.join(build, 'compile_commands.json'), encoding='utf-8') as database:
            entries = json.load(database)
    except OSError as error:
        sys.exit(f'checknames: the build lists no units ({error}); configure and build it first')
    found = {}
    includes = []
    for entry in entries:
        path = os.path.realpath(os.path.join(entry['directory'], entry['file']))
        arguments = entry.get('arguments') or shlex.split(entry['command'])
        for i, argument in enumerate(arguments):
            if argument in ('-I', '-isystem') and i + 1 < len(arguments):
                pair = [argument, arguments[i + 1]]
            elif argument.startswith(('-I', '-isystem')) or argument.startswith('-D'):
                pair = [argument]
            else:
                continue
            if pair not in includes:
                includes.append(pair)
        if own(path):
            found[path] = (arguments, entry['directory'])
    # The fuzz targets build only with clang in a tree of their own: read them with every
    # include folder of this build.
    fuzz = os.path.join(root, 'tests', 'fuzz')
    flat = [part for pair in includes for part in pair]
    flat += ['-I' + fuzz, '-I' + os.path.join(root, 'tools', 'qverify'),
             '-DPELLORIN_SAMPLE_SQL=""']  # the one definition that tree adds
    for name in sorted(os.listdir(fuzz)) if os.path.isdir(fuzz) else []:
        path = os.path.join(fuzz, name)
        if name.endswith('.cpp') and path not in found:
            found[path] = (['c++', '-std=c++20', *flat, '-c', path], build)
    return found, flat


class Cache:
    """Findings kept under the contents of what a unit read, a few versions of each unit.

    An entry is named after its unit and its key, and holds the files the unit read: it is
    used when those files still have the contents the key was made from. Entries are written
    whole under a temporary name and renamed, and one that another run removes is read again,
    so runs may share the folder."""

    def __init__(self, folder):
        self.folder = folder
        self.hashes = {}
        self.entries = {}
        os.makedirs(folder, exist_ok=True)
        for name in os.listdir(folder):
            match = ENTRY.match(name)
            if match:
                self.entries.setdefault(match[1], []).append(name)
        for names in self.entries.values():
            names.sort(key=self.used, reverse=True)

    def used(self, name):
        try:
            return os.stat(os.path.join(self.folder, name)).st_mtime_ns
        except OSError:
            return 0

    def key(self, files, extra):
        hashing = hashlib.sha256(extra.encode())
        for path in files:
            if path not in self.hashes:
                try:
                    with open(path, 'rb') as content:
                        self.hashes[path] = hashlib.sha256(content.read()).digest()
                except OSError:
                    self.hashes[path] = None
            if self.hashes[path] is None:
                return None
            hashing.update(path.encode() + b'\0' + self.hashes[path])
        return hashing.hexdigest()

    @staticmethod
    def group(path):
        return hashlib.sha256(path.encode()).hexdigest()[:16]

    def find(self, path, extra):
        for name in self.entries.get(self.group(path), []):
            entry = os.path.join(self.folder, name)
            try:
                with open(entry, encoding='utf-8') as text:
                    kept = json.load(text)
                if self.key(kept['files'], extra) == ENTRY.match(name)[2]:
                    os.utime(entry)
                    return kept['findings']
            except (OSError, ValueError, KeyError, TypeError):
                pass
        return None

    def store(self, path, extra, files, findings):
        key = self.key(files, extra)
        if key is None:
            return
        handle, temporary = tempfile.mkstemp(dir=self.folder, prefix='.')
        try:
            with os.fdopen(handle, 'w', encoding='utf-8') as text:
                json.dump({'files': files, 'findings': findings}, text)
            os.replace(temporary, os.path.join(self.folder, f'{self.group(path)}-{key}'))
        except OSError:
            try:
                os.remove(temporary)
            except OSError:
                pass

    def prune(self, units):
        """Keeps the last KEEP versions of each unit, and KEEP entries for each unit of the build
        in all, the least recently used going first; drops what is not an entry, but for a
        fresh temporary file of a run going on."""
        groups = {}
        stale = []
        for name in os.listdir(self.folder):
            match = ENTRY.match(name)
            if match:
                groups.setdefault(match[1], []).append((self.used(name), name))
            elif not name.startswith('.') or self.used(name) < time.time_ns() - 3600 * 10**9:
                stale.append(name)
        kept = []
        for entries in groups.values():
            entries.sort(reverse=True)
            kept += entries[:KEEP]
            stale += [name for _, name in entries[KEEP:]]
        kept.sort(reverse=True)
        stale += [name for _, name in kept[KEEP * max(units, 1):]]
        for name in stale:
            try:
                os.remove(os.path.join(self.folder, name))
            except OSError:
                pass


def tidy(path, arguments, folder, config, cache):
    """clang-tidy's findings in a unit and the headers it includes."""
    extra = config + '\0'.join(arguments)
    if cache is not None:
        findings = cache.find(path, extra)
        if findings is not None:
            return findings
    # The compiler's own arguments less the program name, the output and the warnings as
    # errors: clang-tidy reads the unit, it makes nothing.
    flags = []
    skip = False
    for argument in arguments[1:]:
        if skip:
            skip = False
        elif argument in ('-o', '-c'):
            skip = argument == '-o'
        elif argument != path and argument != '-Werror' and not argument.startswith('-Werror='):
            flags.append(argument)
    run = subprocess.run([CLANG_TIDY, '--quiet', '--config-file=' + config_path,
                          '--header-filter=^' + re.escape(root + os.sep) + '(src|tools|tests|bench)/',
                          path, '--', *flags, '-H'],
                         cwd=folder, capture_output=True, text=True)
    findings = []
    for line in run.stdout.splitlines():
        match = FINDING.match(line)
        if match:
            file, number, column, kind, name = match.groups()
            findings.append([os.path.realpath(os.path.join(folder, file)), int(number), int(column), kind, name])
            continue
        match = ERROR.match(line)
        if match:
            findings.append([os.path.realpath(os.path.join(folder, match[1])), int(match[2]),
                             int(match[3]), 'error', match[4]])
    read = {path}
    messages = []
    for line in run.stderr.splitlines():
        match = INCLUDED.match(line)
        if match:
            read.add(os.path.realpath(os.path.join(folder, match[1])))
        else:
            messages.append(line)
    if run.returncode != 0 and not findings:
        findings.append([path, 0, 0, 'error', ('\n'.join(messages).strip() or 'clang-tidy failed')[-2000:]])
    if cache is not None and not any(f[3] == 'error' for f in findings):
        files = sorted(p for p in read if p.startswith((root + os.sep, build + os.sep)))
        cache.store(path, extra, files, findings)
    return findings


def blanked(path, texts={}):
    """The file with its comments and literals blanked out, lines kept, so braces count."""
    if path not in texts:
        with open(path, encoding='utf-8') as source:
            text = source.read()
        texts[path] = LITERAL.sub(lambda m: re.sub(r'[^\n]', ' ', m[0]), text)
    return texts[path]


def scope_at(path, number, column, known={}):
    """The records and namespaces around a place of a file, outermost first, each as (keyword,
    name): the compiler says where a name is declared, and its qualified name is read from the
    heads of the braces that hold that place."""
    if path not in known:
        text = blanked(path)
        stack = []
        starts = [0] + [m.end() for m in re.finditer('\n', text)]
        changes = [(0, [])]
        head_start = 0
        for token in re.finditer(r'[{};]', text):
            if token[0] == '{':
                head = TEMPLATE.sub('', text[head_start:token.start()])
                enum, record, namespace = ENUM.search(head), RECORD.search(head), NAMESPACE.search(head)
                if enum:  # an unscoped enum's constants belong to the scope around it
                    stack.append(('enum', enum[1]) if enum[1] else None)
                elif record:
                    stack.append((record[1], record[2]))
                elif namespace:
                    stack.append(('namespace', namespace[1]))
                else:
                    stack.append(None)
                changes.append((token.end(), [scope for scope in stack if scope]))
            elif token[0] == '}' and stack:
                stack.pop()
                changes.append((token.end(), [scope for scope in stack if scope]))
            head_start = token.end()
        known[path] = (starts, [offset for offset, _ in changes], [scopes for _, scopes in changes])
    starts, offsets, scopes = known[path]
    return scopes[bisect.bisect_right(offsets, starts[number - 1] + column - 1) - 1]


def bindings(paths):
    """Structured bindings whose names are not camelCase."""
    findings = []
    for path in paths:
        for number, line in enumerate(blanked(path).split('\n'), 1):
            for match in BINDING.finditer(line):
                for name in (n.strip() for n in match[1].split(',')):
                    if name and not CAMEL.fullmatch(name):
                        findings.append([path, number, match.start(1) + 1, 'structured binding', name])
    return findings


def main():
    kept = read_kept()
    with open(config_path, encoding='utf-8') as text:
        config = text.read()
    try:
        version = subprocess.run([CLANG_TIDY, '--version'], capture_output=True, text=True,
                                 check=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        sys.exit(f'checknames: {CLANG_TIDY} is needed ({error}); Debian has it as clang-tidy-22, '
                 'which scripts/setup.sh installs (PELLORIN_CLANG_TIDY names another)')
    found, flat = units()
    if expect_marked:
        chosen = {}
        for name in args[2:]:
            path = os.path.realpath(os.path.join(root, name))
            chosen[path] = found.get(path, (['c++', '-std=c++20', *flat, '-c', path], build))
        found = chosen
        cache = None
    else:
        fixture = os.path.join(root, 'tests', 'checknames') + os.sep
        found = {p: u for p, u in found.items() if not p.startswith(fixture)}
        cache = Cache(os.path.join(build, 'checknames-cache'))
    config = config + version
    headers = sorted(os.path.join(folder, name) for top in ('src', 'tools', 'tests', 'bench')
                     for folder, _, names in os.walk(os.path.join(root, top))
                     for name in names if name.endswith('.h'))
    jobs = int(os.environ.get('PELLORIN_NAMES_JOBS', os.cpu_count() or 2))
    findings = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for result in pool.map(lambda unit: tidy(unit[0], *unit[1], config, cache), found.items()):
            findings += result
    if cache is not None:
        cache.prune(len(found))
    findings += bindings(sorted(set(found) | (set() if expect_marked else set(headers))))

    faults = set()
    used = set()
    for path, number, column, kind, name in findings:
        where = f'{os.path.relpath(path, root)}:{number}'
        if kind == 'error':
            faults.add((where, f'clang-tidy could not read it: {name}'))
            continue
        if kind in ALWAYS_CAMEL or kind == 'structured binding':
            faults.add((where, f'the {kind} {name} is not camelCase'))
            continue
        scopes = scope_at(path, number, column)
        qualified = '::'.join([n for _, n in scopes] + [name])
        if qualified in kept:
            used.add(qualified)
        elif kind == 'public member':
            if scopes and scopes[-1][0] == 'class':
                if not MEMBER.fullmatch(name):
                    faults.add((where, f'the data member {name} of a class does not begin with m_'))
            elif not CAMEL.fullmatch(name):
                faults.add((where, f'the field {name} of a plain data struct is not camelCase'))
        else:
            asked = ASKED.get(kind, 'camelCase')
            faults.add((where, f'the {kind} {name} is not {asked}, and docs/kept-names.txt does not keep it'))
    if expect_marked:
        marked = set()
        for path in found:
            with open(path, encoding='utf-8') as source:
                for number, line in enumerate(source, 1):
                    if MARK in line:
                        marked.add(f'{os.path.relpath(path, root)}:{number}')
        caught = {where for where, _ in faults}
        for where, text in sorted(faults):
            print(f'{where}: {text}' + ('' if where in marked else '  <- not marked as a breach'))
        for where in sorted(marked - caught):
            print(f'{where}: marked as a breach, but the check lets it through')
        if caught != marked:
            sys.exit('checknames: the findings differ from the marked breaches')
        print(f'checknames: the {len(marked)} marked breaches and no others are found')
        return
    for line in sorted(set(kept) - used):
        faults.add(('docs/kept-names.txt', f'{line} is listed, but nothing needs it: remove it'))
    for where, text in sorted(faults):
        print(f'{where}: {text}')
    if faults:
        sys.exit(f'checknames: {len(faults)} names break the rule of docs/ARCHITECTURE.md "Names"')
    print(f'checknames: {len(found)} units read; every name keeps the rule, '
          f'and each of the {len(kept)} kept names is needed')


main()
