#!/usr/bin/env python3
"""Turns the interface texts in app/i18n/data/<locale>.json into C++.

en.json defines the key tree: sections and keys in order, each key a text, or an object with the text,
its parameters ({"name": "any" | "integer"}) and whether no screen reads it ("unread": true). Every other
locale's file holds, section by section, only the texts that locale has; a missing key or section answers
in English. Templates write {name} where a parameter goes; a plain text keeps its braces as they stand.

Outputs (in --out): strings.g.h (key tree and one typed class per section), strings.g.cc (key metadata,
path index, the section classes), strings_<locale>.g.cc (each locale's table).

Any fault in the data stops the build with a message naming the file and key.
"""

import argparse
import json
import os
import re
import sys

LOCALES = ["en", "de", "es", "fr", "it", "ja", "ko", "pt", "ru", "zh"]
PARAM_TYPES = {"any": "ParamType::any", "integer": "ParamType::integer"}
SECTION_RE = re.compile(r"^[a-z][a-z0-9_]*$")
KEY_RE = re.compile(r"^[a-z][a-z0-9_]*$")
PARAM_RE = re.compile(r"^[a-z][A-Za-z0-9]*$")
PLACEHOLDER_RE = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*)\}")
CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t class
compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype
default delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline
int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public
register reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch
template this thread_local throw true try typedef typeid typename union unsigned using virtual void volatile
wchar_t while xor xor_eq
""".split())


class DataError(Exception):
    pass


def load_json(path):
    def no_duplicates(pairs):
        seen = {}
        for k, v in pairs:
            if k in seen:
                raise DataError(f"{path}: \"{k}\" appears twice")
            seen[k] = v
        return seen

    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f, object_pairs_hook=no_duplicates)
    except json.JSONDecodeError as e:
        raise DataError(f"{path}: {e}")


def camel(name):
    return "".join(part[:1].upper() + part[1:] for part in name.split("_"))


def check_identifier(where, name, pattern):
    if not pattern.match(name) or name in CPP_KEYWORDS:
        raise DataError(f"{where}: \"{name}\" is not a usable name")


def split_template(where, text, params):
    """Splits a template into (literal, -1) and ("", param index) pieces; every parameter must appear."""
    pieces = []
    used = set()
    pos = 0
    for m in PLACEHOLDER_RE.finditer(text):
        name = m.group(1)
        if name not in params:
            raise DataError(f"{where}: {{{name}}} is not a parameter of this key")
        if m.start() > pos:
            pieces.append((text[pos:m.start()], -1))
        pieces.append(("", params.index(name)))
        used.add(name)
        pos = m.end()
    if pos < len(text):
        pieces.append((text[pos:], -1))
    missing = [p for p in params if p not in used]
    if missing:
        raise DataError(f"{where}: the template does not place {', '.join('{' + p + '}' for p in missing)}")
    return pieces


class Key:
    def __init__(self, index, section, name, text, params, unread):
        self.index = index
        self.section = section
        self.name = name
        self.text = text
        self.params = params  # [(name, type)]
        self.unread = unread

    @property
    def path(self):
        return f"{self.section}.{self.name}"

    @property
    def param_names(self):
        return [p for p, _ in self.params]


def read_tree(path):
    data = load_json(path)
    if not isinstance(data, dict) or not data:
        raise DataError(f"{path}: expected an object of sections")
    sections = []  # [(name, [Key])]
    index = 0
    for section, keys in data.items():
        check_identifier(f"{path}: section", section, SECTION_RE)
        if not isinstance(keys, dict) or not keys:
            raise DataError(f"{path}: section {section} must be a non-empty object")
        out = []
        arg_structs = set()
        for name, value in keys.items():
            where = f"{path}: {section}.{name}"
            check_identifier(where, name, KEY_RE)
            params, unread = [], False
            if isinstance(value, str):
                text = value
            elif isinstance(value, dict):
                unknown = set(value) - {"text", "params", "unread"}
                if unknown or not isinstance(value.get("text"), str):
                    raise DataError(f"{where}: expected {{\"text\", \"params\", \"unread\"}}")
                text = value["text"]
                unread = value.get("unread", False)
                if not isinstance(unread, bool):
                    raise DataError(f"{where}: \"unread\" must be true or false")
                raw = value.get("params", {})
                if not isinstance(raw, dict):
                    raise DataError(f"{where}: \"params\" must be an object")
                for pname, ptype in raw.items():
                    check_identifier(where, pname, PARAM_RE)
                    if ptype not in PARAM_TYPES:
                        raise DataError(f"{where}: parameter {pname} has unknown type {ptype!r}")
                    params.append((pname, ptype))
            else:
                raise DataError(f"{where}: expected a text or an object")
            key = Key(index, section, name, text, params, unread)
            if params:
                struct = camel(name) + "Args"
                if struct in arg_structs:
                    raise DataError(f"{where}: two keys of the section would share {struct}")
                arg_structs.add(struct)
                key.pieces = split_template(where, text, key.param_names)
            else:
                key.pieces = []
            out.append(key)
            index += 1
        sections.append((section, out))
    return sections


def markers(text):
    return sorted(PLACEHOLDER_RE.findall(text))


def read_locale(path, sections):
    """Returns {key index: (text, pieces)} for the texts the locale holds."""
    data = load_json(path)
    if not isinstance(data, dict):
        raise DataError(f"{path}: expected an object of sections")
    by_section = {name: {k.name: k for k in keys} for name, keys in sections}
    table = {}
    for section, keys in data.items():
        if section not in by_section:
            raise DataError(f"{path}: section {section} is not in the English tree")
        if not isinstance(keys, dict):
            raise DataError(f"{path}: section {section} must be an object")
        for name, text in keys.items():
            where = f"{path}: {section}.{name}"
            key = by_section[section].get(name)
            if key is None:
                raise DataError(f"{where}: key is not in the English tree")
            if not isinstance(text, str):
                raise DataError(f"{where}: expected a text")
            if key.params:
                pieces = split_template(where, text, key.param_names)
            else:
                # A plain text has no parameters, but its literal markers ({terms}) must survive translation.
                if markers(text) != markers(key.text):
                    raise DataError(f"{where}: keeps markers {markers(text)}, English has {markers(key.text)}")
                pieces = []
            table[key.index] = (text, pieces)
    return table


def cpp_string(s):
    out = ['"']
    for ch in s:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ord(ch) < 0x20 or ord(ch) == 0x7F:
            out.append("\\%03o" % ord(ch))
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


HEADER_NOTE = "// Generated by app/i18n/gen/generate_strings.py from app/i18n/data. Do not edit.\n"


def emit_header(sections, key_count):
    lines = [HEADER_NOTE, "#pragma once", "",
             "#include <cstdint>", "#include <string>", "",
             '#include "app/i18n/locale_table.h"', '#include "app/i18n/text_args.h"', "",
             "namespace tovra {", "", "namespace i18n {", "",
             f"inline constexpr int kSectionCount = {len(sections)};",
             f"inline constexpr int kKeyCount = {key_count};", "",
             "// The sections and keys of the tree, in order.",
             "extern const SectionInfo kSections[kSectionCount];",
             "extern const KeyInfo kKeys[kKeyCount];",
             "// Key indexes sorted by path, for the path lookup.",
             "extern const std::uint16_t kKeysByPath[kKeyCount];", "",
             "// Each locale's compiled-in table, made on its first use and kept for the process.",
             "const LocaleTable& localeTable(AppLocale locale);", "",
             "}  // namespace i18n", "",
             "// Section classes: a plain text is a member, a parameterised text a function of its named",
             "// arguments. They are built over the resolved text of every key (by key index) of one locale.",
             ""]
    for section, keys in sections:
        cls = camel(section) + "Texts"
        lines.append(f"// The texts of the section \"{section}\".")
        lines.append(f"class {cls} {{")
        lines.append(" public:")
        for k in keys:
            if k.params:
                lines.append(f"  struct {camel(k.name)}Args {{")
                for pname, ptype in k.params:
                    arg = "IntArg" if ptype == "integer" else "TextArg"
                    lines.append(f"    {arg} {pname};")
                lines.append("  };")
        if any(k.params for k in keys):
            lines.append("")
        lines.append(f"  explicit {cls}(const i18n::TextEntry* const* entries);")
        lines.append("")
        for k in keys:
            if k.params:
                lines.append(f"  std::string {k.name}(const {camel(k.name)}Args& args) const;")
            else:
                lines.append(f"  const std::string& {k.name};")
        private = [k for k in keys if k.params]
        if private:
            lines.append("")
            lines.append(" private:")
            for k in private:
                lines.append(f"  const i18n::TextEntry& _{k.name};")
        lines.append("};")
        lines.append("")
    lines.append("// One member per section, in tree order.")
    lines.append("class TranslationSections {")
    lines.append(" public:")
    for section, _ in sections:
        lines.append(f"  {camel(section)}Texts {section};")
    lines.append("")
    lines.append(" protected:")
    lines.append("  explicit TranslationSections(const i18n::TextEntry* const* entries);")
    lines.append("};")
    lines.append("")
    lines.append("}  // namespace tovra")
    return "\n".join(lines) + "\n"


def emit_tree_source(sections, keys):
    lines = [HEADER_NOTE, '#include "app/i18n/strings.g.h"', "", "#include <stdexcept>", "",
             "namespace tovra {", "", "namespace i18n {", ""]
    for tag in LOCALES:
        lines.append(f"const LocaleTable& localeTable_{tag}();")
    lines.append("")
    params = []
    param_at = {}
    for k in keys:
        if k.params:
            param_at[k.index] = len(params)
            params.extend(k.params)
    lines.append("namespace {")
    lines.append("constexpr ParamInfo kParams[] = {")
    for pname, ptype in params:
        lines.append(f"    {{{cpp_string(pname)}, {PARAM_TYPES[ptype]}}},")
    lines.append("};")
    lines.append("}  // namespace")
    lines.append("")
    lines.append("const SectionInfo kSections[kSectionCount] = {")
    for section, skeys in sections:
        lines.append(f"    {{{cpp_string(section)}, {skeys[0].index}, {len(skeys)}}},")
    lines.append("};")
    lines.append("")
    lines.append("const KeyInfo kKeys[kKeyCount] = {")
    for k in keys:
        span = f"{{kParams + {param_at[k.index]}, {len(k.params)}}}" if k.params else "{}"
        unread = "true" if k.unread else "false"
        lines.append(f"    {{{cpp_string(k.section)}, {cpp_string(k.name)}, {cpp_string(k.path)}, {span}, {unread}}},")
    lines.append("};")
    lines.append("")
    by_path = sorted(keys, key=lambda k: k.path.encode("utf-8"))
    lines.append("const std::uint16_t kKeysByPath[kKeyCount] = {")
    for i in range(0, len(by_path), 16):
        lines.append("    " + ", ".join(str(k.index) for k in by_path[i:i + 16]) + ",")
    lines.append("};")
    lines.append("")
    lines.append("const LocaleTable& localeTable(AppLocale locale) {")
    lines.append("  switch (locale) {")
    for tag in LOCALES:
        lines.append(f"    case AppLocale::{tag}:")
        lines.append(f"      return localeTable_{tag}();")
    lines.append("  }")
    lines.append('  throw std::invalid_argument("no table for this locale");')
    lines.append("}")
    lines.append("")
    lines.append("}  // namespace i18n")
    lines.append("")
    for section, skeys in sections:
        cls = camel(section) + "Texts"
        inits = [f"{k.name}(e[{k.index}]->text)" for k in skeys if not k.params]
        inits += [f"_{k.name}(*e[{k.index}])" for k in skeys if k.params]
        lines.append(f"{cls}::{cls}(const i18n::TextEntry* const* e)")
        lines.append("    : " + ",\n      ".join(inits) + " {}")
        lines.append("")
        for k in skeys:
            if not k.params:
                continue
            lines.append(f"std::string {cls}::{k.name}(const {camel(k.name)}Args& args) const {{")
            values = ", ".join(f"&args.{p}.text()" for p in k.param_names)
            lines.append(f"  const std::string* values[] = {{{values}}};")
            lines.append(f"  return i18n::render(_{k.name}, values);")
            lines.append("}")
            lines.append("")
    inits = [f"{section}(entries)" for section, _ in sections]
    lines.append("TranslationSections::TranslationSections(const i18n::TextEntry* const* entries)")
    lines.append("    : " + ",\n      ".join(inits) + " {}")
    lines.append("")
    lines.append("}  // namespace tovra")
    return "\n".join(lines) + "\n"


def emit_locale_source(tag, table):
    lines = [HEADER_NOTE, '#include "app/i18n/strings.g.h"', "", "namespace tovra::i18n {", ""]
    pieces = []
    items = []
    for index in sorted(table):
        text, key_pieces = table[index]
        if key_pieces:
            items.append(f"          {{{index}, {cpp_string(text)}, {{kPieces + {len(pieces)}, {len(key_pieces)}}}}},")
            pieces.extend(key_pieces)
        else:
            items.append(f"          {{{index}, {cpp_string(text)}}},")
    if pieces:
        lines.append("namespace {")
        lines.append("constexpr TemplatePiece kPieces[] = {")
        for literal, param in pieces:
            lines.append(f"    {{{cpp_string(literal)}, {param}}},")
        lines.append("};")
        lines.append("}  // namespace")
        lines.append("")
    lines.append(f"const LocaleTable& localeTable_{tag}() {{")
    lines.append("  // Made on first use and never destroyed: texts are read until the process ends.")
    if items:
        lines.append(f"  static const LocaleTable* const table = new LocaleTable(AppLocale::{tag}, kKeyCount,")
        lines.append("      {")
        lines.extend(items)
        lines.append("      });")
    else:
        lines.append(f"  static const LocaleTable* const table = new LocaleTable(AppLocale::{tag}, kKeyCount, {{}});")
    lines.append("  return *table;")
    lines.append("}")
    lines.append("")
    lines.append("}  // namespace tovra::i18n")
    return "\n".join(lines) + "\n"


def write_if_changed(path, content):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(content)
    os.replace(tmp, path)


def generate(data_dir, out_dir):
    for name in sorted(os.listdir(data_dir)):
        if name.endswith(".json") and name[:-5] not in LOCALES:
            raise DataError(f"{os.path.join(data_dir, name)}: not a locale of the app ({', '.join(LOCALES)})")
    sections = read_tree(os.path.join(data_dir, "en.json"))
    keys = [k for _, skeys in sections for k in skeys]
    if len(keys) > 0xFFFF:
        raise DataError("too many keys for the path index")
    tables = {"en": {k.index: (k.text, k.pieces) for k in keys}}
    for tag in LOCALES[1:]:
        path = os.path.join(data_dir, f"{tag}.json")
        tables[tag] = read_locale(path, sections) if os.path.exists(path) else {}
    os.makedirs(out_dir, exist_ok=True)
    write_if_changed(os.path.join(out_dir, "strings.g.h"), emit_header(sections, len(keys)))
    write_if_changed(os.path.join(out_dir, "strings.g.cc"), emit_tree_source(sections, keys))
    for tag in LOCALES:
        write_if_changed(os.path.join(out_dir, f"strings_{tag}.g.cc"), emit_locale_source(tag, tables[tag]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", required=True, help="directory of <locale>.json files")
    parser.add_argument("--out", required=True, help="directory for the generated sources")
    args = parser.parse_args()
    try:
        generate(args.data, args.out)
    except DataError as e:
        print(f"generate_strings: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
