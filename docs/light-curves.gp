# The light curves of docs/how-a-frame-is-drawn.md, from the data that
# LightCurves samples from the program's shaders.
#   gnuplot -c light-curves.gp light-curves.dat light-curves.svg
set terminal svg size 860,320 font "sans,12" background "white"
set output ARG2
set multiplot layout 1,2
set grid
set key off
set yrange [0:1.05]

set title "Brightness against distance, facing the eye"
set xlabel "distance from the eye (world units)"
set ylabel "brightness"
set xrange [0:16]
set xtics 0,2,16
plot ARG1 index 0 using 1:2 with lines linewidth 2 linecolor rgb "#c0392b"

set title "Facing factor against the angle to the surface"
set xlabel "angle between the normal and the line to the eye (degrees)"
set ylabel "facing factor"
set xrange [0:180]
set xtics 0,30,180
plot ARG1 index 1 using 1:2 with lines linewidth 2 linecolor rgb "#2c6fbb"
unset multiplot
