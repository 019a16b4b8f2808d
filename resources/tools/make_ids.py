#!/usr/bin/env python3
"""Writes command_ids.h and dialog_ids.h from the menu, accelerator, help-line and dialog scripts.

A command is named after its place in the menus ("File > Print > Composite" is FilePrintComposite), or,
for a command no menu lists, after its help line, or its key. A dialog control is named after its text
or label within its dialog (namespace Dlg::<Dialog>); the change dialogs' value fields, which every
CHANGE_ template numbers alike, are named once more in Dlg::Change.
Usage: make_ids.py RESOURCE_DIR OUTPUT_DIR
"""
import os
import re
import sys

source, output = sys.argv[1], sys.argv[2]


def words(text):
    text = text.split('\t')[0].split('\\t')[0].replace('&', '')
    text = re.sub(r"'", '', text)
    parts = re.findall(r'[A-Za-z0-9]+', text)
    name = ''.join(p[:1].upper() + p[1:] for p in parts)
    if name and name[0].isdigit():
        name = 'N' + name
    return name


def lines_of(path):
    for line in open(path, encoding='latin-1'):
        line = line.split('#', 1)[0] if not re.search(r'"[^"]*#', line) else line
        yield line.rstrip('\n')


# Commands: the menus first (menu 1, 2, 3, then the named popups), each item by its popup path.
commands = {}
comments = {}


def add_command(number, name, where):
    if number in commands or not name or number >= 9900:
        return
    commands[number] = name
    comments[number] = where


menu_file = os.path.join(source, 'menus', 'frame_menus.txt')
popup_file = os.path.join(source, 'menus', 'popup_menus.txt')
for path in (menu_file, popup_file):
    stack = []
    for line in lines_of(path):
        s = line.strip()
        m = re.match(r'menu (\S+)', s)
        if m:
            stack = [] if m.group(1).isdigit() else [m.group(1).replace('POPUP_', '').title().replace('_', '')]
            continue
        m = re.match(r'popup "([^"]*)"', s)
        if m:
            stack.append(words(m.group(1)))
            continue
        if s == 'end' and stack:
            stack.pop()
            continue
        m = re.match(r'item (\d+) "([^"]*)"', s)
        if m:
            path_words = [w for w in stack if w] + [words(m.group(2))]
            add_command(int(m.group(1)), ''.join(path_words), ' > '.join(path_words))

for line in lines_of(os.path.join(source, 'tools', 'command_names.txt')):
    m = re.match(r'\s*name (\d+) (\w+)', line)
    if m:
        add_command(int(m.group(1)), m.group(2), 'reached by the toolbox, the mouse, a dialog or a key')

for line in lines_of(os.path.join(source, 'strings', 'help_lines.txt')):
    m = re.match(r'\s*(\d+) "([^"]*)"', line)
    if m and int(m.group(1)) > 1000:
        add_command(int(m.group(1)) - 1000, words(m.group(2)), 'help line "%s"' % m.group(2))

for line in lines_of(os.path.join(source, 'menus', 'hotkeys.txt')):
    m = re.match(r'\s*key (\S+) (\d+)(.*)', line)
    if m:
        mods = ''.join(w.title() for w in m.group(3).split())
        add_command(int(m.group(2)), 'Key' + mods + m.group(1), 'key %s%s' % (m.group(1), m.group(3)))
        continue
    m = re.match(r"\s*char (\S+) (\d+)", line)
    if m:
        code = m.group(1)
        if code.startswith("'"):
            key = code.strip("'").upper()
        else:
            key = 'Ctrl' + chr(ord('A') + int(code) - 1) if 0 < int(code) < 27 else 'Char%s' % code
        add_command(int(m.group(2)), 'Key' + key, 'key %s' % code)

# One name, one number: a name met twice gets its number after it.
seen = {}
for number in sorted(commands):
    seen.setdefault(commands[number], []).append(number)
for name, numbers in seen.items():
    if len(numbers) > 1:
        for number in numbers[1:]:
            commands[number] = '%s%d' % (name, number)

# Dialog controls.
dialogs = []
for name in sorted(os.listdir(os.path.join(source, 'dialogs'))):
    if not name.endswith('.txt'):
        continue
    current = None
    groups = []
    for line in lines_of(os.path.join(source, 'dialogs', name)):
        s = line.strip()
        m = re.match(r'dialog (\S+)', s)
        if m:
            current = (m.group(1), [])
            dialogs.append(current)
            groups = []
            continue
        if current is None:
            continue
        m = re.match(r'group -?\d+ "([^"]*)"', s)
        if m:
            groups.append(words(m.group(1)))
            continue
        if re.match(r'(row|column|more)\b', s):
            groups.append(None)
            continue
        if s == 'end':
            if groups:
                groups.pop()
            else:
                current = None
            continue
        m = re.match(r'(\w+) (-?\d+)(?: "([^"]*)")?(.*)', s)
        if not m or int(m.group(2)) < 0:
            continue
        kind, number, text, rest = m.group(1), int(m.group(2)), m.group(3) or '', m.group(4)
        label = re.search(r'label "([^"]*)"', rest)
        base = words(text) or (words(label.group(1)) if label else '')
        group = next((g for g in reversed(groups) if g), '')
        current[1].append((number, base, group, kind))


def control_names(controls):
    names = {}
    taken = {}
    for number, base, group, kind in controls:
        if number in names:
            continue
        name = base or '%s%d' % (kind.title(), number)
        if name in taken:
            name = group + name if group and group + name not in taken else '%s%d' % (name, number)
        names[number] = name
        taken[name] = number
    return names


def camel(resource):
    return ''.join(w.title() for w in resource.split('_'))


header = '// Generated by resources/tools/make_ids.py from the resource scripts; do not edit.\n#pragma once\n\n'
out = [header, '// The command numbers, by where a person finds each command.\nnamespace Cmd {\n\n']
for number in sorted(commands):
    out.append('constexpr int %s = %d; // %s\n' % (commands[number], number, comments[number]))
out.append('\n} // namespace Cmd\n')
os.makedirs(output, exist_ok=True)


def write(path, text):
    if os.path.exists(path) and open(path).read() == text:
        return
    with open(path + '.tmp', 'w') as f:
        f.write(text)
    os.replace(path + '.tmp', path)


write(os.path.join(output, 'command_ids.h'), ''.join(out))

out = [header, '// The control ids of each dialog template, by its text or label.\nnamespace Dlg {\n']
change = []
for resource, controls in dialogs:
    out.append('\nnamespace %s {\n' % camel(resource))
    for number, name in sorted(control_names(controls).items()):
        out.append('constexpr int %s = %d;\n' % (name, number))
    out.append('} // namespace %s\n' % camel(resource))
    if resource.startswith('CHANGE_'):
        change += [c for c in controls if 101 <= c[0] <= 200]
out.append('\n// The value fields of the change dialogs, numbered alike in every CHANGE_ template (the Match By\n'
           '// box of a field is its id + 100, its Copy box its id + 200).\nnamespace Change {\n')
for number, name in sorted(control_names([(n, b, '', k) for n, b, g, k in change]).items()):
    out.append('constexpr int %s = %d;\n' % (name, number))
out.append('} // namespace Change\n\n} // namespace Dlg\n')
write(os.path.join(output, 'dialog_ids.h'), ''.join(out))
