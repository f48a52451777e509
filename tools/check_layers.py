#!/usr/bin/env python3
"""Keeps the include arrows of src/ pointing down.

Layers, lowest first: platform, documents, core, questionnaires, projects,
exchange, app. A core file (src/<layer>/*) may include its own layer and the
layers below it, never a forms/ header and never a Qt Widgets header. A forms
file (src/<layer>/forms/*) may include its own and lower layers, forms or
core. Only forms prompt the user: a core file never includes the prompt
service. src/testing holds test doubles over platform and documents; nothing
in the program includes it. Only src/platform talks to SQLite directly.
Exits 1 and lists each offending line when a rule is broken.
"""
import os
import re
import sys
import tempfile

LAYERS = ['platform', 'documents', 'core', 'questionnaires', 'projects', 'exchange', 'app']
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
    """(layer, is_forms) of a path relative to src/, or None."""
    parts = rel.split('/')
    if len(parts) < 2:
        return ('main', False)
    return (parts[0], len(parts) > 2 and parts[1] == 'forms')


def check(src):
    widgets = widget_headers()
    problems = []
    for root, _dirs, files in os.walk(src):
        for name in files:
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, '/')
            layer, forms = where(rel)
            if layer == 'main':
                continue
            with open(path, encoding='utf-8', errors='replace') as f:
                text = f.read()
            for m in INCLUDE.finditer(text):
                kind, target = m.group(1), m.group(2)
                line = text.count('\n', 0, m.start()) + 1
                where_ = f'{rel}:{line}: #include {kind}{target}'
                if kind == '<':
                    header = target.split('/')[-1]
                    if not forms and (target.startswith('QtWidgets') or header in widgets):
                        problems.append(f'{where_}: a core file includes a widgets header')
                    if header == 'sqlite3.h' and layer != 'platform':
                        problems.append(f'{where_}: only the database layer talks to SQLite')
                    continue
                if '/' not in target:
                    continue  # a header beside the file
                tlayer, tforms = where(target)
                if tlayer == 'testing':
                    if layer != 'testing':
                        problems.append(f'{where_}: the program never includes the test doubles')
                    continue
                if tlayer not in LAYERS:
                    continue
                if target == 'platform/PromptService.h' and not forms and layer != 'testing':
                    problems.append(f'{where_}: core code hands its messages back and never prompts')
                if layer == 'testing':
                    if LAYERS.index(tlayer) > LAYERS.index('core') or tforms:
                        problems.append(f'{where_}: the test doubles stand on platform, documents and core only')
                    continue
                if LAYERS.index(tlayer) > LAYERS.index(layer):
                    problems.append(f'{where_}: {layer} may not include the higher layer {tlayer}')
                elif tforms and not forms:
                    problems.append(f'{where_}: a core file includes a forms header')
    return problems


def self_test():
    """The check must fail on a planted forms include and pass without it."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'src')
        os.makedirs(os.path.join(src, 'questionnaires', 'forms'))
        with open(os.path.join(src, 'questionnaires', 'forms', 'Window.h'), 'w') as f:
            f.write('#include "questionnaires/Model.h"\n')
        core = os.path.join(src, 'questionnaires', 'Model.h')
        with open(core, 'w') as f:
            f.write('#include "platform/Database.h"\n#include <QString>\n')
        if check(src):
            print('self-test: a clean tree was refused')
            return 1
        cases = ['#include "questionnaires/forms/Window.h"\n', '#include "app/MainThing.h"\n',
                 '#include <QMessageBox>\n', '#include <sqlite3.h>\n', '#include "testing/ScriptedPromptService.h"\n',
                 '#include "platform/PromptService.h"\n']
        for planted in cases:
            with open(core, 'w') as f:
                f.write(planted)
            if not check(src):
                print('self-test: the planted include was not caught: ' + planted.strip())
                return 1
    print('self-test passed')
    return 0


if __name__ == '__main__':
    if len(sys.argv) > 1 and sys.argv[1] == '--self-test':
        sys.exit(self_test())
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'src')
    found = check(src)
    for p in found:
        print(p)
    sys.exit(1 if found else 0)
