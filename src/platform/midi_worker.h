// The MIDI module's worker (internal to the platform): one thread that does the module's
// slow steps, in the order they are asked for, away from the game thread and from the mix:
// opening FluidSynth, parsing the sound font, loading a song's instruments, reading a song
// (FluidSynth's player parses the whole file at once), and freeing what a song took (a big
// song holds a million events). Jobs never take the mixer lock, so a mix may wait for one.
//
// The thread lives as long as the process. When the process exits, the job that runs is
// waited for a moment and the jobs after it are dropped: our own long steps give way as soon
// as MidiWorker_Exiting says so (a sound font being read stops at its next read, see
// Midi_CancelFontReads; a song's reading, rewrite and scan within some 65,536 events), and
// the process ends under a job that does not (FluidSynth parsing a big song's pass for a
// second or more). A fork waits for none of it: the worker goes on in the parent. A process
// forked once the worker is in use (the player forks only to run another program) runs no
// job, neither those that waited at the fork nor any it posts (dropped), and waits for none,
// at its exit or in MidiWorker_WaitIdle.
#pragma once

#include <functional>

// Runs `job` on the worker after every job posted before it.
void MidiWorker_Post(std::function<void()> job);
// Waits until every job posted so far has run. Never called from a job.
void MidiWorker_WaitIdle();
// True once the process has begun to exit: a job in progress ends as soon as it can.
bool MidiWorker_Exiting();
