#include "ui/main_window_layout.h"

namespace glitchmill::ui {
namespace {

using F = TForm1;
constexpr int kNoTab = -1;

const ControlSpec kControls[] = {
    {"GroupBox1", &F::GroupBox1, nullptr, "Corrupt File", 0, 0, 337, 129, 0},
    {"GroupBox2", &F::GroupBox2, nullptr, "Corruption Settings", 0, 129, 337, 201, 1},
    {"GroupBox3", &F::GroupBox3, nullptr, "Corruption Addresses", 0, 330, 337, 103, 2},
    {"GroupBox6", &F::GroupBox6, nullptr, "Search For Byte", 0, 433, 337, 108, 3},
    {"GroupBox5", &F::GroupBox5, nullptr, "Address Testing (Hex Old-New-Address Patcher)", 340, 0,
     337, 393, 4},
    {"GroupBox4", &F::GroupBox4, nullptr, "Corrupted File Testing", 340, 393, 336, 148, 5},

    {"Label2", &F::Label2, "GroupBox1", "Now working with file:", 3, 16, 105, 13, kNoTab},
    {"Edit1", &F::Edit1, "GroupBox1", "", 3, 30, 331, 21, 0},
    {"Button1", &F::Button1, "GroupBox1", "Select File...", 3, 54, 166, 25, 1},
    {"Button2", &F::Button2, "GroupBox1", "Corrupt Selected File...", 168, 54, 166, 25, 2},
    {"Button3", &F::Button3, "GroupBox1", "New Random FileName for Corrupted File", 128, 78, 206,
     22, 3},
    {"CheckBox1", &F::CheckBox1, "GroupBox1", "Make Log", 3, 80, 134, 17, 4},
    {"CheckBox4", &F::CheckBox4, "GroupBox1", "Overwrite current file", 3, 103, 246, 17, 5},
    {"CheckBox8", &F::CheckBox8, "GroupBox1", "Hide window when processing", 130, 103, 167, 17, 6},

    {"Label1", &F::Label1, "GroupBox2", "Number of bytes to search:", 3, 16, 132, 13, kNoTab},
    {"SpinEdit1", &F::SpinEdit1, "GroupBox2", "1", 3, 32, 331, 22, 0},
    {"RadioButton1", &F::RadioButton1, "GroupBox2", "Write Random", 3, 60, 113, 17, 1, 0, true},
    {"Button13", &F::Button13, "GroupBox2", "Randomize", 3, 79, 86, 21, 2},
    {"CheckBox7", &F::CheckBox7, "GroupBox2", "Auto Randomize", 95, 81, 112, 17, 3, 0, true},
    {"RadioButton2", &F::RadioButton2, "GroupBox2", "Write Zeroes", 110, 60, 113, 17, 4},
    {"RadioButton3", &F::RadioButton3, "GroupBox2", "Write Specified Value:", 209, 60, 121, 17, 5},
    {"Edit12", &F::Edit12, "GroupBox2", "FF", 209, 79, 125, 21, 6, 2, false, "Specified value"},
    {"RadioButton10", &F::RadioButton10, "GroupBox2", "Increase By:", 3, 106, 113, 17, 7},
    {"RadioButton11", &F::RadioButton11, "GroupBox2", "Decrease By:", 95, 106, 113, 17, 8},
    {"Edit16", &F::Edit16, "GroupBox2", "01", 3, 125, 331, 21, 9, 2, false,
     "Increase or decrease step"},
    {"Label4", &F::Label4, "GroupBox2", "Corrupted FileName:", 3, 152, 99, 13, kNoTab},
    {"Edit5", &F::Edit5, "GroupBox2", "", 3, 171, 246, 21, 10},
    {"Button4", &F::Button4, "GroupBox2", "Set...", 255, 171, 75, 21, 11},

    {"RadioButton4", &F::RadioButton4, "GroupBox3", "Corrupt single address (HEX):", 3, 16, 166, 17,
     0},
    {"Edit2", &F::Edit2, "GroupBox3", "00000000", 175, 16, 159, 21, 1, 8, false, "Single address"},
    {"RadioButton5", &F::RadioButton5, "GroupBox3", "Corrupt address range (HEX):", 3, 39, 159, 17,
     2},
    {"RadioButton12", &F::RadioButton12, "GroupBox3", "Corrupt all bytes in range:", 175, 39, 160,
     17, 3},
    {"Edit3", &F::Edit3, "GroupBox3", "00000000", 3, 56, 159, 21, 4, 8, false,
     "Range start address"},
    {"Label3", &F::Label3, "GroupBox3", "-", 164, 48, 10, 33, kNoTab, 0, false, nullptr, 27},
    {"Edit4", &F::Edit4, "GroupBox3", "00000000", 175, 56, 159, 21, 5, 8, false,
     "Range end address"},
    {"RadioButton6", &F::RadioButton6, "GroupBox3", "Random addresses", 3, 82, 113, 17, 6, 0, true},
    {"Label5", &F::Label5, "GroupBox3", "File Length: 00000000", 127, 83, 107, 13, kNoTab},

    {"RadioButton7", &F::RadioButton7, "GroupBox6", "Specified Byte (HEX):", 3, 15, 132, 17, 0},
    {"Edit13", &F::Edit13, "GroupBox6", "FF", 176, 13, 159, 21, 1, 2, false, "Specified byte"},
    {"RadioButton8", &F::RadioButton8, "GroupBox6", "Byte Range (HEX):", 3, 38, 159, 17, 2},
    {"Edit14", &F::Edit14, "GroupBox6", "00", 3, 61, 159, 21, 3, 2, false, "Byte range low"},
    {"Label8", &F::Label8, "GroupBox6", "-", 164, 54, 10, 33, kNoTab, 0, false, nullptr, 27},
    {"Edit15", &F::Edit15, "GroupBox6", "FF", 176, 62, 159, 21, 4, 2, false, "Byte range high"},
    {"RadioButton9", &F::RadioButton9, "GroupBox6", "All Bytes", 3, 88, 113, 17, 5, 0, true},

    {"CheckBox2", &F::CheckBox2, "GroupBox5", "Add combos on corruption", 3, 16, 158, 17, 0, 0,
     true},
    {"CheckBox3", &F::CheckBox3, "GroupBox5", "Clear combos every corruption", 151, 16, 167, 17, 1,
     0, true},
    {"ListBox1", &F::ListBox1, "GroupBox5", "", 3, 39, 94, 97, 2, 0, false, "Old values"},
    {"ListBox2", &F::ListBox2, "GroupBox5", "", 103, 39, 94, 97, 3, 0, false, "New values"},
    {"ListBox3", &F::ListBox3, "GroupBox5", "", 203, 39, 131, 97, 4, 0, false, "Addresses"},
    {"Edit6", &F::Edit6, "GroupBox5", "00", 3, 142, 94, 21, 5, 2, false, "Old value to add"},
    {"Edit7", &F::Edit7, "GroupBox5", "FF", 103, 142, 94, 21, 6, 2, false, "New value to add"},
    {"Edit8", &F::Edit8, "GroupBox5", "00000000", 203, 141, 131, 21, 7, 8, false, "Address to add"},
    {"Button5", &F::Button5, "GroupBox5", "Add Combination To List", 3, 169, 331, 25, 8},
    {"Button6", &F::Button6, "GroupBox5", "Delete Selected Combinations From List", 3, 193, 331, 25,
     9},
    {"Button7", &F::Button7, "GroupBox5", "Clear Combination List", 3, 217, 331, 25, 10},
    {"Button8", &F::Button8, "GroupBox5", "Apply Selected Combos To Current File", 3, 241, 214, 25,
     11},
    {"Button9", &F::Button9, "GroupBox5", "Revert (Old <-> New)", 216, 241, 118, 25, 12},
    {"Button14", &F::Button14, "GroupBox5", "Select All", 3, 265, 166, 25, 13},
    {"Button15", &F::Button15, "GroupBox5", "Deselect All", 168, 265, 166, 25, 14},
    {"Button16", &F::Button16, "GroupBox5", "Apply All", 3, 289, 166, 25, 15},
    {"Button17", &F::Button17, "GroupBox5", "Revert All", 168, 289, 166, 25, 16},
    {"Button18", &F::Button18, "GroupBox5", "Save Combos", 3, 313, 166, 25, 17},
    {"Button19", &F::Button19, "GroupBox5", "Load Combos", 168, 313, 166, 25, 18},
    {"Button20", &F::Button20, "GroupBox5", "Original -> Corrupted", 3, 337, 166, 25, 19},
    {"Button21", &F::Button21, "GroupBox5", "Corrupted -> Original", 168, 337, 166, 25, 20},
    {"CheckBox5", &F::CheckBox5, "GroupBox5", "Notify On Old Value Mismatch", 89, 366, 162, 17, 21},
    {"Button22", &F::Button22, "GroupBox5", "Hex-To-Dec", 3, 361, 75, 25, 22},
    {"Button23", &F::Button23, "GroupBox5", "Dec-To-Hex", 259, 361, 75, 25, 23},

    {"Label6", &F::Label6, "GroupBox4", "File to execute:", 3, 16, 75, 13, kNoTab},
    {"Edit9", &F::Edit9, "GroupBox4", "", 3, 35, 246, 21, 0},
    {"Button10", &F::Button10, "GroupBox4", "Select File...", 255, 35, 79, 21, 1},
    {"Label7", &F::Label7, "GroupBox4",
     "Text before corrupted file path:      Text after corrupted file path:", 3, 59, 316, 13,
     kNoTab},
    {"CheckBox6", &F::CheckBox6, "GroupBox4", "Full Path To Corrupted File", 3, 102, 150, 17, 2, 0,
     true},
    {"Edit10", &F::Edit10, "GroupBox4", "", 3, 75, 158, 21, 3, 0, false,
     "Text before corrupted file path"},
    {"Edit11", &F::Edit11, "GroupBox4", "", 175, 75, 158, 21, 4, 0, false,
     "Text after corrupted file path"},
    {"Button11", &F::Button11, "GroupBox4", "Execute", 3, 119, 331, 25, 5},
    {"CheckBox9", &F::CheckBox9, "GroupBox4", "Quote Corrupted File Path", 183, 102, 150, 17, 6},
};

using E = ControlEvent;

const EventSpec kEvents[] = {
    // Corrupt File
    {"GroupBox1", E::SurfaceClick, &F::GroupBox1Click},
    {"Edit1", E::DoubleClick, &F::Edit1DblClick},
    {"Button1", E::Click, &F::Button1Click},
    {"Button2", E::Click, &F::Button2Click},
    {"Button3", E::Click, &F::Button3Click},
    {"CheckBox4", E::Toggle, &F::CheckBox4Click},

    // Corruption Settings
    {"RadioButton1", E::DoubleClick, &F::RadioButton1DblClick},
    {"Button13", E::Click, &F::Button13Click},
    {"RadioButton3", E::DoubleClick, &F::RadioButton3DblClick},
    {"Edit12", E::Change, &F::Edit12Change},
    {"RadioButton10", E::DoubleClick, &F::RadioButton10DblClick},
    {"RadioButton11", E::DoubleClick, &F::RadioButton11DblClick},
    {"Edit5", E::DoubleClick, &F::Edit5DblClick},
    {"Button4", E::Click, &F::Button4Click},

    // Corruption Addresses
    {"RadioButton5", E::DoubleClick, &F::RadioButton5DblClick},
    {"RadioButton12", E::DoubleClick, &F::RadioButton12DblClick},
    {"Label3", E::DoubleClick, &F::Label3DblClick},

    // Address Testing (Hex Old-New-Address Patcher)
    {"ListBox1", E::DoubleClick, &F::ListBox1DblClick},
    {"ListBox2", E::DoubleClick, &F::ListBox2DblClick},
    {"ListBox3", E::DoubleClick, &F::ListBox3DblClick},
    {"Edit6", E::Change, &F::Edit6Change},
    {"Edit7", E::Change, &F::Edit7Change},
    {"Edit8", E::Change, &F::Edit8Change},
    {"Button5", E::Click, &F::Button5Click},
    {"Button6", E::Click, &F::Button6Click},
    {"Button7", E::Click, &F::Button7Click},
    {"Button8", E::Click, &F::Button8Click},
    {"Button9", E::Click, &F::Button9Click},
    {"Button14", E::Click, &F::Button14Click},
    {"Button15", E::Click, &F::Button15Click},
    {"Button16", E::Click, &F::Button16Click},
    {"Button17", E::Click, &F::Button17Click},
    {"Button18", E::Click, &F::Button18Click},
    {"Button19", E::Click, &F::Button19Click},
    {"Button20", E::Click, &F::Button20Click},
    {"Button21", E::Click, &F::Button12Click},  // "Corrupted -> Original"
    {"Button22", E::Click, &F::Button22Click},
    {"Button23", E::Click, &F::Button23Click},

    // Corrupted File Testing
    {"Label6", E::DoubleClick, &F::Label6DblClick},
    {"Edit9", E::DoubleClick, &F::Edit9DblClick},
    {"Button10", E::Click, &F::Button10Click},
    {"CheckBox6", E::Toggle, &F::CheckBox6Click},
    {"Button11", E::Click, &F::Button11Click},

    // The window as a whole (its own background's double-click is FormDblClick, through the
    // window's own mouse event).
    {"Timer1", E::Timer, &F::Timer1Timer},
    {nullptr, E::Idle, &F::ApplicationEvents1Idle},
    {"Action1", E::Shortcut, &F::Action1Execute},
    {"Action2", E::Shortcut, &F::Action2Execute},
    {"Action3", E::Shortcut, &F::Action3Execute},
    {"Action4", E::Shortcut, &F::Action4Execute},
};

const ActionSpec kActions[] = {
    {&F::Action1, "Action1", "Ctrl+S"},  // synchronized scrolling of the three columns
    {&F::Action2, "Action2", "Ctrl+F"},  // automatic focus advance below the list
    {&F::Action3, "Action3", "Ctrl+N"},  // the fixed target name
    {&F::Action4, "Action4", "Ctrl+A"},  // a new target name after every run
};

}  // namespace

std::span<const ControlSpec> MainWindowControls() { return kControls; }

std::span<const EventSpec> MainWindowEvents() { return kEvents; }

std::span<const ActionSpec> MainWindowActions() { return kActions; }

}  // namespace glitchmill::ui
