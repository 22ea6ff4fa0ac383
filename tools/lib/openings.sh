# The random openings of the scripts that play matches over them (soak, strength); sourced.

# Prints COUNT openings in zivor-manager's form, one a line, drawn from awk's generator seeded
# with SEED: each of MIN to MAX stones (a count drawn per opening when they differ) on distinct
# squares whose X and Y lie in LOW .. LOW + SPAN - 1. With UNIQUE 1 no opening comes twice (and
# fewer come out when the squares do not allow COUNT different ones).
random_openings() { # random_openings COUNT MIN MAX LOW SPAN SEED UNIQUE
    awk -v Count="$1" -v Min="$2" -v Max="$3" -v Low="$4" -v Span="$5" -v Seed="$6" \
        -v Unique="$7" 'BEGIN {
        srand(Seed)
        while (Made < Count && (!Unique || Tries++ < 100000)) {
            Stones = Max > Min ? Min + int(rand() * (Max - Min + 1)) : Min
            delete Used; Line = ""
            for (S = 0; S < Stones; S++) {
                do { X = Low + int(rand() * Span); Y = Low + int(rand() * Span) } while ((X, Y) in Used)
                Used[X, Y] = 1
                Line = Line (S ? " " : "") X "," Y
            }
            if (Unique && Line in Seen) continue
            Seen[Line] = 1; Made++
            print Line
        }
    }'
}
