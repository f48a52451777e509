#!/usr/bin/env python3
"""Keeps the include arrows of src/ pointing down.

Layers, lowest first: platform, documents, settings, questionnaires, projects,
exchange, app. A core file (src/<layer>/*) may include its own layer and the
layers below it, never a forms/ header and never a Qt Widgets header. A forms
file (src/<layer>/forms/*) may include its own and lower layers, forms or
core. Only forms prompt the user: a core file never includes the prompt
service. src/testing holds test doubles over platform, documents and settings;
nothing in the program includes it, src/main.cpp included. src/rapi is the
handheld link, a library of its own: it includes nothing else of src/, and
only its types header is seen from outside, by the exchange and above. Only
src/platform talks to SQLite directly.

The build already refuses most of this (each library's include root shows
only itself and the layers below). This check covers what the compiler
cannot see: includes relative to the file ("../projects/X.h",
"forms/X.h"), system headers such as sqlite3.h, the prompt service, and
files that are not part of any library. Every include is first resolved to
the file it names, whatever its form ("x", <x>, relative or from src/).

Exits 1 and lists each offending line when a rule is broken.
"""
import os
import posixpath
import re
import sys
import tempfile

LAYERS = ['platform', 'documents', 'settings', 'questionnaires', 'projects', 'exchange', 'app']
FOLDERS = set(LAYERS) | {'testing', 'rapi'}
RAPI_TYPES = 'rapi/RapiTypes.h'
PROMPT = 'platform/PromptService.h'
INCLUDE = re.compile(r'^\s*#\s*include\s+([<"])([^">]+)[">]', re.M)


def widget_headers():
    names = set()
    for base in ('/usr/include/x86_64-linux-gnu/qt6/QtWidgets', '/usr/include/aarch64-linux-gnu/qt6/QtWidgets',
                 '/usr/include/qt6/QtWidgets'):
        if os.path.isdir(base):
            names.update(n for n in os.listdir(base) if n.startswith('Q') and '.' not in n)
    names.update({'QWidget', 'QApplication', 'QMessageBox', 'QDialog', 'QMainWindow'})
    return names


def where(rel):
    """(folder, is_forms) of a path relative to src/. main.cpp and any other
    file at the top sit above everything, like forms of the top layer."""
    parts = rel.split('/')
    if len(parts) < 2:
        return ('main', True)
    return (parts[0], len(parts) > 2 and parts[1] == 'forms')


def resolve(src, rel, kind, target):
    """The included file as a path relative to src/ ('..' first when it lies
    outside), or None for a header from outside the tree (Qt, the system)."""
    if kind == '"':
        beside = posixpath.normpath(posixpath.join(posixpath.dirname(rel), target))
        if beside.startswith('../'):
            return beside
        if os.path.isfile(os.path.join(src, beside)):
            return beside
    rooted = posixpath.normpath(target)
    if rooted.split('/')[0] in FOLDERS:
        return rooted
    return None


def rank(folder):
    return LAYERS.index(folder) if folder in LAYERS else len(LAYERS)  # main sits on top


def judge(rel, kind, target, resolved, widgets):
    """The problems of one include line, as messages."""
    folder, forms = where(rel)
    header = target.split('/')[-1]
    problems = []
    if header == 'sqlite3.h' and folder != 'platform':
        problems.append('only the database layer talks to SQLite')
    if resolved is None:
        if folder not in ('main',) and not forms and (target.startswith('QtWidgets') or header in widgets):
            problems.append('a core file includes a widgets header')
        return problems
    if resolved.startswith('../'):
        return problems + ['includes a file outside src/']
    tfolder, tforms = where(resolved)
    if tfolder == folder and folder != 'main':
        if tforms and not forms:
            problems.append('a core file includes a forms header')
        return problems
    if folder == 'rapi':
        return problems + ['the handheld link includes nothing else of src/']
    if tfolder == 'testing':
        return problems + ['the program never includes the test doubles']
    if tfolder == 'rapi':
        if resolved != RAPI_TYPES:
            problems.append('only the handheld link\'s types header is seen from outside it')
        elif folder == 'testing' or rank(folder) < LAYERS.index('exchange'):
            problems.append('only the exchange and above talk to the handheld link')
        return problems
    if tfolder == 'main':
        return problems + ['nothing includes the program\'s start']
    if resolved == PROMPT and not forms and folder != 'testing':
        problems.append('core code hands its messages back and never prompts')
    if folder == 'testing':
        if rank(tfolder) > LAYERS.index('settings') or tforms:
            problems.append('the test doubles stand on platform, documents and settings only')
        return problems
    if rank(tfolder) > rank(folder):
        problems.append(f'{folder} may not include the higher layer {tfolder}')
    elif tforms and not forms:
        problems.append('a core file includes a forms header')
    return problems


def check(src):
    widgets = widget_headers()
    problems = []
    for root, _dirs, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, '/')
            with open(path, encoding='utf-8', errors='replace') as f:
                text = f.read()
            for m in INCLUDE.finditer(text):
                kind, target = m.group(1), m.group(2).strip()
                line = text.count('\n', 0, m.start()) + 1
                close = '"' if kind == '"' else '>'
                for problem in judge(rel, kind, target, resolve(src, rel, kind, target), widgets):
                    problems.append(f'{rel}:{line}: #include {kind}{target}{close}: {problem}')
    return problems


# A tree that keeps every rule, and per planted line the file it goes into;
# each must be refused on its own.
CLEAN = {
    'platform/Database.h': '#include <sqlite3.h>\n#include <QString>\n',
    'platform/PromptService.h': '#include "Outcome.h"\n',
    'platform/Outcome.h': '',
    'documents/Engine.h': '#include "platform/Outcome.h"\n',
    'questionnaires/Model.h': '#include "platform/Database.h"\n#include "../documents/Engine.h"\n#include <QString>\n',
    'questionnaires/forms/Window.h': '#include "questionnaires/Model.h"\n#include "../Model.h"\n'
                                     '#include "platform/PromptService.h"\n#include <QDialog>\n',
    'projects/Project.h': '#include <questionnaires/Model.h>\n',
    'exchange/Link.h': '#include "rapi/RapiTypes.h"\n',
    'app/forms/MainWindow.h': '#include "questionnaires/forms/Window.h"\n',
    'rapi/RapiTypes.h': '#include <cstdint>\n',
    'rapi/FolderDevice.h': '#include "RapiTypes.h"\n#include <QString>\n',
    'testing/ScriptedPromptService.h': '#include "platform/PromptService.h"\n',
    'main.cpp': '#include "app/forms/MainWindow.h"\n#include <QApplication>\n',
}
PLANTED = [
    ('questionnaires/Model.h', '#include "questionnaires/forms/Window.h"\n'),
    ('questionnaires/Model.h', '#include "forms/Window.h"\n'),
    ('questionnaires/Model.h', '#include "app/forms/MainWindow.h"\n'),
    ('questionnaires/Model.h', '#include <projects/Project.h>\n'),
    ('questionnaires/Model.h', '#include "../projects/Project.h"\n'),
    ('questionnaires/Model.h', '#include <QMessageBox>\n'),
    ('questionnaires/Model.h', '#include <QtWidgets/QDialog>\n'),
    ('questionnaires/Model.h', '#include <sqlite3.h>\n'),
    ('questionnaires/Model.h', '#include "sqlite3.h"\n'),
    ('questionnaires/Model.h', '#include "testing/ScriptedPromptService.h"\n'),
    ('questionnaires/Model.h', '#include "platform/PromptService.h"\n'),
    ('questionnaires/Model.h', '#include <platform/PromptService.h>\n'),
    ('questionnaires/Model.h', '#include "../platform/PromptService.h"\n'),
    ('questionnaires/Model.h', '#include "rapi/RapiTypes.h"\n'),
    ('questionnaires/Model.h', '#include "../../tests/common/TempDir.h"\n'),
    ('exchange/Link.h', '#include "rapi/FolderDevice.h"\n'),
    ('rapi/FolderDevice.h', '#include "platform/Outcome.h"\n'),
    ('rapi/FolderDevice.h', '#include "../platform/Outcome.h"\n'),
    ('main.cpp', '#include "testing/ScriptedPromptService.h"\n'),
    ('main.cpp', '#include <testing/ScriptedPromptService.h>\n'),
    ('testing/ScriptedPromptService.h', '#include "projects/Project.h"\n'),
    ('app/forms/MainWindow.h', '#include "../../main.cpp"\n'),
]


def self_test():
    """The check must pass the clean tree and refuse each planted line."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'src')

        def write(rel, text):
            path = os.path.join(src, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as f:
                f.write(text)

        for rel, text in CLEAN.items():
            write(rel, text)
        found = check(src)
        if found:
            print('self-test: the clean tree was refused:\n  ' + '\n  '.join(found))
            return 1
        failed = 0
        for rel, planted in PLANTED:
            write(rel, CLEAN[rel] + planted)
            if not check(src):
                print(f'self-test: not caught in {rel}: {planted.strip()}')
                failed = 1
            write(rel, CLEAN[rel])
    if not failed:
        print(f'self-test passed ({len(PLANTED)} planted includes caught)')
    return failed


if __name__ == '__main__':
    if len(sys.argv) > 1 and sys.argv[1] == '--self-test':
        sys.exit(self_test())
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'src')
    found = check(src)
    for p in found:
        print(p)
    sys.exit(1 if found else 0)
