// A loop that never yields, and a catch that tries to keep it going.
for (;;) {
    try {
        for (;;) {}
    } catch (e) {
        continue;
    }
}
