// The string table of knot: titles, prompts, messages, headings, event names and gifts.
#include "platform/windowing/Resources.h"

namespace {

// The document template's string: window title, document name, file type name and so on,
// separated by line feeds.
const res::RegisterStrings templateStrings{
    {2, "Knot! Keepmind!\nKnot\nKnot Document\n\n\nKnot.Document\nKnot Document"},
};

// Anniversary gifts, traditional before modern, for years 1..15, 20, 25, ... 60.
const res::RegisterStrings anniversaryGifts{
    {3, "Paper"}, {4, "CLOCKS"},
    {5, "Cotton"}, {6, "China"},
    {7, "Leather"}, {8, "Crystal/Glass"},
    {9, "Fruit/Flowers"}, {10, "Appliances"},
    {11, "Wood"}, {12, "Silverware"},
    {13, "Candy/Iron"}, {14, "Wood"},
    {15, "Wool/Copper"}, {16, "Desk Sets"},
    {17, "Bronze/Pottery"}, {18, "Linens/Laces"},
    {19, "Pottery/Willow"}, {20, "Leather"},
    {21, "Tin/Aluminum"}, {22, "Diamond Jewelry"},
    {23, "Steel"}, {24, "Fashion Jewelry"},
    {25, "Silk/Linen"}, {26, "Pearles"},
    {27, "Lace"}, {28, "Textiles/Furs"},
    {29, "Ivory"}, {30, "Gold Jewelry"},
    {31, "Crystal"}, {32, "Watches"},
    {33, "China"}, {34, "Platinum"},
    {35, "Silver"}, {36, "Silver"},
    {37, "Pearl"}, {38, "Diamond"},
    {39, "Coral"}, {40, "Jade"},
    {41, "Ruby"}, {42, "Ruby"},
    {43, "sapphire"}, {44, "Sapphire"},
    {45, "Gold"}, {46, "Gold"},
    {47, "Emerald"}, {48, "Emerald"},
    {49, "Diamond"}, {50, "Diamond"},
    {51, "Anniversary Gifts:"},
    {52, "Traditional:"},
    {53, "Modern:"},
};

// The physical sort's messages.
const res::RegisterStrings sortStrings{
    {54, "Sort Aborted By User!  Events list is partially sorted."},
    {55, " Events Sorted!"},
    {56, "Error Reading Data!"},
    {57, "Error Writing Data!"},
    {1028, "Physically sorting the Events List may take some time.  Do you want to continue?"},
    {1044, "Sorting"},
};

// The About box's system lines.
const res::RegisterStrings aboutStrings{
    {1008, "Unavailable"},
    {1009, "%lu KB Free"},
    {1010, "Not present"},
    {1011, "Present"},
    {1012, "%lu KB Free"},
    {1013, "%u%% Free"},
};

// The type texts (51030 + TYPE, "Holiday" 51036), the list headings (51038..51043) and the
// message about too many events (57464) are kept once, in core (EventTypeText,
// HolidayTypeText, HeadingText, TooManyEventsText), because the list is also printed without
// windows; they are not repeated here.

// The main window's title, idle prompt and messages.
const res::RegisterStrings mainStrings{
    {57344, "Knot! Keepmind! for Windows"},
    {57345, "F1=Help, F2=Calendar"},
    {57346, "Can't Find Annual Events Data!  Making new data file..."},
    {57349, "*** *** Please wait while events are processed... *** ***"},
    {57351, "Are you sure?"},
    {57461, "Can't find:"},
    {57462, "Can't find quotes data base!"},
    {57463, "You can't look ahead more than 365 days!"},
    {57465, "This appointment is marked to be purged.  Do you want to re-activate it? "},
    {57466, "appointments have been purged!"},
};

// Status-bar prompts of the menu commands and toolbar buttons (Sounds On has none).
const res::RegisterStrings commandPrompts{
    {32774, "Edit the current event list"},
    {32776, "Show the highlighted event"},
    {32777, "Toggle  quotations"},
    {32787, "Set your preferences for the program"},
    {32788, "Print the list for today and coming events"},
    {32790, "Open a different events list"},
    {32800, "Add the birthdays and anniversaries of an address book (vCard file)"},
    {32793, "View a day other than today."},
    {32796, "Physically sort the current Events List"},
    {57664, "Show the program's version and what this computer has free"},
    {57665, "Quit the application"},
    {57666, "Help table of contents"},
    {57667, "How to use Windows Help"},
    {57669, "Help"},
};

// The standard event names of the event editor's picker, up to the end mark LASTEVENT.
const res::RegisterStrings eventNames{
    {57352, "Birthday"},
    {57353, "Anniversary"},
    {57354, "Car Payment"},
    {57355, "Car Inspection"},
    {57356, "Taxes"},
    {57357, "Allowance"},
    {57358, "Appointment"},
    {57359, "Doctor Appointment"},
    {57360, "Dentist Appointment"},
    {57361, "Wedding Anniversary"},
    {57362, "Mortgage"},
    {57363, "Interest Payment"},
    {57364, "Take Out Trash"},
    {57365, "Recycling"},
    {57366, "Put Out Garbage"},
    {57367, "Vacation Starts"},
    {57368, "Vacation Ends"},
    {57369, "Pay Day"},
    {57370, "Rent is Due"},
    {57371, "Class"},
    {57372, "Test"},
    {57373, "Hair Appointment"},
    {57374, "Business Trip"},
    {57375, "Church"},
    {57376, "Project is Due"},
    {57377, "Wedding"},
    {57378, "Graduation"},
    {57379, "Veterinary Appointment"},
    {57380, "Eye Exam"},
    {57381, "LASTEVENT"},
};

// The event editor's labels and the weekday lines of its picker.
const res::RegisterStrings editorStrings{
    {57441, "Year"},
    {57442, "Time"},
    {57443, "Day"},
    {57444, "Month"},
    {57445, "Week"},
    {59394, "1. Sunday"},
    {59395, "2. Monday"},
    {59396, "3. Tuesday"},
    {59397, "4. Wednesday"},
    {59398, "5. Thursday"},
    {59399, "6. Friday"},
    {59400, "7. Saturday"},
    {59401, "&Age"},
    {59402, "&Day?"},
};

// The main window's word when the events list is missing and cannot be made.
const res::RegisterStrings eventsFileStrings{
    {57491, "The events list could not be created in the program's directory: it may be read-only or "
            "the disk may be full.  Nothing can be kept until it can be created."},
};

// A purge that failed: %n the appointments that stay, %f the file, %r why.
const res::RegisterStrings purgeFailureStrings{
    {57493, "%n appointments could not be purged: the archive %f cannot be written (%r).  They stay in "
            "the events list, and the purge is tried again when knot next ends."},
    {57494, "The purge could not change the events list %f (%r).  The appointments it was to remove "
            "stay in it, and the purge is tried again when knot next ends."},
};

// The Preferences dialog's refusal of a date separator that KNOT.INI cannot hold as typed.
const res::RegisterStrings preferencesStrings{
    {57490, "The date separator can't be a line break or \"=\"."},
    {57492, "Your preferences could not be saved: the settings file KNOT.INI cannot be written (it may be "
            "read-only, or the disk may be full).  It is as it was; OK tries again, Cancel keeps the old "
            "preferences."},
};

// The event editor's messages about an events list that cannot be written, and its question at Escape.
const res::RegisterStrings editorFailureStrings{
    {59420, "This event could not be saved: the events list cannot be written (%s).  The events list is as it "
            "was; what you typed stays in the editor."},
    {59421, "No new event could be added: the events list cannot be written (%s).  The events list is as it "
            "was."},
    {59422, "This event could not be deleted: the events list cannot be written (%s).  The events list is as "
            "it was."},
    {59423, "This event has changes that are not saved.  Do you want to save them?"},
    {59424, "The notes of the events list could not be compacted (%s).  Every event is saved with its notes; "
            "the editor stays open, and Escape closes it."},
};

}  // namespace
