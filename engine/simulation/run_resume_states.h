#pragma once
// What a run resumed from a stored run (not a game) goes on from besides the
// values its working copies hold: the stateful functions' records and the
// random streams its base's file kept at its end.

// Takes the states the resume needs, once the run's code says how many
// records it has: true when the run may start (its records installed as the
// kept copy, its random streams made those of the base); false after a
// message that names what the base lacks (1118, 1119, 1100).
bool take_resume_states();

// The resumed run's random streams are the base's: it restores them where a
// run would start them again from their seeds. Cleared when the run ends.
extern bool resume_random_states;
