proc main {n} {
    set i 0
    set same 0
    set hits 0
    set key ""
    while {$i < $n} {
        set h [expr {$i / 4.0}]
        set key "n[format %g $i]:[format %g $h]"
        set head "n[format %g $i]:"
        if {$key eq "$head[format %g $h]"} { incr same }
        if {$key eq "n4001:1000.25"} { incr hits }
        incr i
    }
    puts -nonewline [format "<STR>%s\r\n<NUM>%g\r\n<NUM>%g\r\n" $key $same $hits]
}

fconfigure stdout -translation binary
main [lindex $argv 0]
