#!/usr/bin/python3
# Walks knot's accessible tree through AT-SPI, as a screen reader finds it, and checks the names.
# Usage: atspi_check.py main LISTING   (LISTING: what knot --list printed on the same day)
#        atspi_check.py editor
#        atspi_check.py names WINDOW [suffix]   (every part on screen of the window named WINDOW,
#                                                or ending in it, has a name)
#        atspi_check.py dump WINDOW [suffix]    (prints the window's tree, to look at)
import sys
import time

import pyatspi


def fail(message):
    print("atspi_check: " + message, file=sys.stderr)
    sys.exit(1)


def find_app(name):
    for _ in range(150):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.1)
    fail("no application %r on the accessibility bus" % name)


def nodes(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)


def with_role(root, role):
    return [n for n in nodes(root) if n.getRole() == role]


def frame_named(app, name, suffix=False):
    for _ in range(50):
        for frame in [n for n in nodes(app) if n.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG)]:
            if frame.name == name or (suffix and frame.name.endswith(name)):
                return frame
        time.sleep(0.1)
    fail("no window %r in the accessible tree" % name)


def check_main(listing_path):
    with open(listing_path, encoding="utf-8") as f:
        listing = f.read().split("\n")
    if listing and listing[-1] == "":
        listing.pop()
    header, quote, lines = listing[0], listing[1], listing[2:]
    app = find_app("knot")
    frame = frame_named(app, "Knot! Keepmind! for Windows")

    lists = with_role(frame, pyatspi.ROLE_LIST)
    if len(lists) != 1:
        fail("%d lists in the main window, want 1" % len(lists))
    items = [n.name for n in with_role(lists[0], pyatspi.ROLE_LIST_ITEM)]
    if items != lines:
        fail("the list's items read\n  %r\nwant the lines of knot --list\n  %r" % (items, lines))

    labels = [n.name for n in with_role(frame, pyatspi.ROLE_LABEL)]
    # The clock may have moved on a minute between the listing and this walk: the date must match.
    date = header.rsplit("  ", 1)[0]
    if not any(label.startswith(date + "  ") for label in labels):
        fail("no label with the date %r and the clock among %r" % (date, labels))
    if quote not in labels:
        fail("the quotation %r is not readable among %r" % (quote, labels))

    bars = with_role(frame, pyatspi.ROLE_TOOL_BAR)
    if len(bars) != 1:
        fail("%d tool bars in the main window, want 1" % len(bars))
    buttons = [n.name for n in with_role(bars[0], pyatspi.ROLE_PUSH_BUTTON)]
    want = ["Open an Events List.", "Edit Events List", "View a Different Day", "Print Today's List", "Help",
            "About Knot", "Exit"]
    if buttons != want:
        fail("the toolbar's buttons read %r, want %r" % (buttons, want))
    print("main window: %d list lines, %d toolbar buttons, the header and the quotation named" % (len(items), len(buttons)))


def check_editor():
    app = find_app("knot")
    editor = frame_named(app, "Event...", suffix=True)
    edits = [n.name for n in nodes(editor) if n.getRole() == pyatspi.ROLE_TEXT and n.getState().contains(pyatspi.STATE_EDITABLE)]
    for name in ["Month", "Day", "Year", "Name", "Event", "Address1", "Address2", "Address3", "Phone", "Notes"]:
        if name not in edits:
            fail("no edit box named %r in the editor; its edit boxes are named %r" % (name, edits))
    if "" in edits:
        fail("an edit box of the editor has no name: %r" % edits)
    radios = [n.name for n in with_role(editor, pyatspi.ROLE_RADIO_BUTTON)]
    kinds = ["Annual", "Monthly", "Bi-Monthly", "Appointment", "Weekly", "Every Other Week", "nth Day of Month"]
    if radios != kinds:
        fail("the kind buttons are radio buttons %r, want %r" % (radios, kinds))
    checks = [n.name for n in with_role(editor, pyatspi.ROLE_CHECK_BOX)]
    if any(name in kinds for name in checks):
        fail("kind buttons found as check boxes: %r" % checks)
    buttons = {n.name: n.description for n in with_role(editor, pyatspi.ROLE_PUSH_BUTTON)}
    for name in ["First Event", "Previous Event", "Next Event", "Last Event"]:
        if name not in buttons:
            fail("no browse button named %r in the editor; its buttons are %r" % (name, sorted(buttons)))
        if buttons[name] != name:
            fail("the browse button %r has the tip %r, want %r" % (name, buttons[name], name))
    print("editor: edit boxes %r, radio buttons %r, browse buttons named and tipped" % (edits, radios))


# Roles a screen reader announces by their kind alone: lines, the menu bar and its menus (whose
# items are named).
UNNAMED_ROLES = (pyatspi.ROLE_SEPARATOR, pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_POPUP_MENU)


def nameless(root):
    """The parts on screen under root that have no name, as 'role at path' texts."""
    found = []

    def walk(node, path):
        if not node.getState().contains(pyatspi.STATE_SHOWING):
            return
        role = node.getRole()
        # A blank line of the list is a line of the list (the main check compares them with --list).
        if not node.name and role not in UNNAMED_ROLES and role != pyatspi.ROLE_LIST_ITEM:
            found.append("%s at %s" % (node.getRoleName(), path))
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                walk(child, "%s/%s[%d]" % (path, node.getRoleName(), i))
    walk(root, root.name)
    return found


def check_names(window, suffix):
    app = find_app("knot")
    root = frame_named(app, window, suffix)
    # A change just made (a line emptied, a dialog's layout) may reach the tree a moment later.
    for _ in range(30):
        missing = nameless(root)
        if not missing:
            break
        time.sleep(0.1)
    if missing:
        fail("parts of %r without a name for a screen reader:\n  %s" % (root.name, "\n  ".join(missing)))
    print("%s: every part on screen has a name" % root.name)


def dump(window, suffix):
    app = find_app("knot")
    root = frame_named(app, window, suffix)

    def walk(node, depth):
        showing = node.getState().contains(pyatspi.STATE_SHOWING)
        print("%s%s %r desc=%r%s" % ("  " * depth, node.getRoleName(), node.name, node.description,
                                     "" if showing else " (not showing)"))
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                walk(child, depth + 1)
    walk(root, 0)


if sys.argv[1] == "names":
    check_names(sys.argv[2], len(sys.argv) > 3 and sys.argv[3] == "suffix")
    sys.exit(0)
if sys.argv[1] == "dump":
    dump(sys.argv[2], len(sys.argv) > 3)
    sys.exit(0)
if sys.argv[1] == "main":
    check_main(sys.argv[2])
elif sys.argv[1] == "editor":
    check_editor()
else:
    fail("usage: atspi_check.py main LISTING | editor")
