#pragma once

class Clock;
class Launcher;
class Drives;
class ScreenInfo;
class MessageBox;
class PrintTarget;
class SoundPlayer;

// What the program reaches outside itself and what tests replace: main() builds the real ones,
// tests build stand-ins.
struct Services
{
    MessageBox &messages;
    SoundPlayer &sound;
    ScreenInfo &screen;
    Clock &clock;
    PrintTarget &printer;
    Launcher &launcher;
    Drives &drives;
};
