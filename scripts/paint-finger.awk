# Writes the layout of one finger-scan position the plain way: the pattern
# file's layout with rows 64-79 cleared and its Finger cells emptied, then
# its Finger cells, as offsets from their bounding box's centre cell, painted
# with that centre at column C, row R on the empty visible cells.
#   awk -v C=10 -v R=20 -f paint-finger.awk FILE.pat > POSITION.pat
BEGIN { FS = "," }
{
    sub(/\r$/, "")
    for (c = 0; c < 80; ++c)
        cell[c, NR - 1] = $(c + 1) + 0
}
END {
    minC = 80; maxC = -1; minR = 64; maxR = -1; n = 0
    for (r = 0; r < 80; ++r)
        for (c = 0; c < 80; ++c) {
            if (r < 64 && cell[c, r] == 4) {
                fc[n] = c; fr[n] = r; ++n
                if (c < minC) minC = c
                if (c > maxC) maxC = c
                if (r < minR) minR = r
                if (r > maxR) maxR = r
            }
            if (r >= 64 || cell[c, r] == 4)
                cell[c, r] = 0
        }
    centreC = int((minC + maxC) / 2); centreR = int((minR + maxR) / 2)
    for (k = 0; k < n; ++k) {
        c = C + fc[k] - centreC; r = R + fr[k] - centreR
        if (c >= 0 && c < 80 && r >= 0 && r < 64 && cell[c, r] == 0)
            cell[c, r] = 4
    }
    for (r = 0; r < 80; ++r) {
        line = ""
        for (c = 0; c < 80; ++c)
            line = line cell[c, r] ","
        printf "%s\r\n", line
    }
}
