// VertexShader.hlsl (vs_4_0), compiled by Wine 8.0 d3dcompiler_47: 213 instructions
vs_4_0
dcl_constantBuffer cb0[1], immediateIndexed
dcl_constantBuffer cb1[13], immediateIndexed
dcl_input v0.xyz
dcl_input v1.xyz
dcl_input v2.xy
dcl_output_siv o0.xyzw, position
dcl_output o1.xy
dcl_output o2.xyzw
dcl_temps 14
mov r0.xy, v2.xyxx
mov r1.xyz, v1.xyzx
mov r2.xyz, v0.xyzx
mov r3.xyzw, cb1[12].xyzw
mov r0.z, l(0.00000000e+00)
mov r4.xyzw, cb1[8].xyzw
mov r0.z, l(5.60519386e-45)
mov r5.xyzw, cb1[9].xyzw
mov r0.z, l(1.12103877e-44)
mov r6.xyzw, cb1[10].xyzw
mov r0.z, l(1.68155816e-44)
mov r7.xyzw, cb1[11].xyzw
mov r0.z, l(0.00000000e+00)
mov r8.xyzw, cb1[0].xyzw
mov r0.z, l(5.60519386e-45)
mov r9.xyzw, cb1[1].xyzw
mov r0.z, l(1.12103877e-44)
mov r10.xyzw, cb1[2].xyzw
mov r0.z, l(1.68155816e-44)
mov r11.xyzw, cb1[3].xyzw
mov r12.xyzw, cb0[0].xyzw
mov r0.z, l(1.00000000e+00)
mov r0.w, r2.x
mov r1.w, l(0.00000000e+00)
mov r13.x, r0.w
mov r0.w, r2.xxxy
mov r1.w, l(1.40129846e-45)
mov r13.y, r0.w
mov r0.w, r2.xxxz
mov r1.w, l(2.80259693e-45)
mov r13.z, r0.w
mov r0.w, l(4.20389539e-45)
mov r13.w, r0.z
mov r2.xyzw, r13.xyzw
mov r0.z, r2.x
mov r0.w, r2.xxxy
mov r1.w, r2.xxxz
mov r13.x, r2.wxxx
mov r13.y, r4.x
mul r13.y, r0.z, r13.y
mov r13.z, r4.xxyx
mul r13.z, r0.w, r13.z
add r13.y, r13.y, r13.z
mov r13.z, r4.xxzx
mul r13.z, r1.w, r13.z
add r13.y, r13.y, r13.z
mov r4.x, r4.wxxx
mul r4.x, r13.x, r4.x
add r4.x, r13.y, r4.x
mov r4.y, r5.x
mul r4.y, r0.z, r4.y
mov r4.z, r5.xxyx
mul r4.z, r0.w, r4.z
add r4.y, r4.y, r4.z
mov r4.z, r5.xxzx
mul r4.z, r1.w, r4.z
add r4.y, r4.y, r4.z
mov r4.z, r5.xxwx
mul r4.z, r13.x, r4.z
add r4.y, r4.y, r4.z
mov r4.z, r6.x
mul r4.z, r0.z, r4.z
mov r4.w, r6.xxxy
mul r4.w, r0.w, r4.w
add r4.z, r4.z, r4.w
mov r4.w, r6.xxxz
mul r4.w, r1.w, r4.w
add r4.z, r4.z, r4.w
mov r4.w, r6.xxxw
mul r4.w, r13.x, r4.w
add r4.z, r4.z, r4.w
mov r4.w, r7.x
mul r0.z, r0.z, r4.w
mov r4.w, r7.xxxy
mul r0.w, r0.w, r4.w
add r0.z, r0.z, r0.w
mov r0.w, r7.xxxz
mul r0.w, r1.w, r0.w
add r0.z, r0.z, r0.w
mov r0.w, r7.xxxw
mul r0.w, r13.x, r0.w
add r0.z, r0.z, r0.w
mov r0.w, l(0.00000000e+00)
mov r5.x, r4.x
mov r0.w, l(1.40129846e-45)
mov r5.y, r4.y
mov r0.w, l(2.80259693e-45)
mov r5.z, r4.z
mov r0.w, l(4.20389539e-45)
mov r5.w, r0.z
mov r4.xyzw, r5.xyzw
mov r0.z, r2.x
mov r0.w, r2.xxxy
mov r1.w, r2.xxxz
mov r2.x, r2.wxxx
mov r2.y, r8.x
mul r2.y, r0.z, r2.y
mov r2.z, r8.xxyx
mul r2.z, r0.w, r2.z
add r2.y, r2.y, r2.z
mov r2.z, r8.xxzx
mul r2.z, r1.w, r2.z
add r2.y, r2.y, r2.z
mov r2.z, r8.xxwx
mul r2.z, r2.x, r2.z
add r2.y, r2.y, r2.z
mov r2.z, r9.x
mul r2.z, r0.z, r2.z
mov r2.w, r9.xxxy
mul r2.w, r0.w, r2.w
add r2.z, r2.z, r2.w
mov r2.w, r9.xxxz
mul r2.w, r1.w, r2.w
add r2.z, r2.z, r2.w
mov r2.w, r9.xxxw
mul r2.w, r2.x, r2.w
add r2.z, r2.z, r2.w
mov r2.w, r10.x
mul r2.w, r0.z, r2.w
mov r5.x, r10.yxxx
mul r5.x, r0.w, r5.x
add r2.w, r2.w, r5.x
mov r5.x, r10.zxxx
mul r5.x, r1.w, r5.x
add r2.w, r2.w, r5.x
mov r5.x, r10.wxxx
mul r5.x, r2.x, r5.x
add r2.w, r2.w, r5.x
mov r5.x, r11.x
mul r0.z, r0.z, r5.x
mov r5.x, r11.yxxx
mul r0.w, r0.w, r5.x
add r0.z, r0.z, r0.w
mov r0.w, r11.xxxz
mul r0.w, r1.w, r0.w
add r0.z, r0.z, r0.w
mov r0.w, r11.xxxw
mul r0.w, r2.x, r0.w
add r0.z, r0.z, r0.w
mov r0.w, l(0.00000000e+00)
mov r5.x, r2.y
mov r0.w, l(1.40129846e-45)
mov r5.y, r2.z
mov r0.w, l(2.80259693e-45)
mov r5.z, r2.w
mov r0.w, l(4.20389539e-45)
mov r5.w, r0.z
mov r2.xyzw, r5.xyzw
mov r2.xyz, r2.xyzx
dp3 r0.z, r2.xyzx, r2.xyzx
sqrt r0.z, r0.z
dp3 r0.w, r2.xyzx, r2.xyzx
rsq r0.w, r0.w
mov r5.xyz, r0.wwwx
mul r2.xyz, r5.xyzx, r2.xyzx
mov r0.w, l(1.00000000e+00)
mov r1.w, l(7.69230798e-02)
mul r0.z, r0.z, r1.w
mov r1.w, l(1.00000000e+00)
min r0.z, r0.z, r1.w
mov r0.z, -r0.z
add r0.z, r0.w, r0.z
mov r0.w, r8.x
mov r1.w, r9.x
mov r2.w, r10.x
mov r5.x, r8.yxxx
mov r5.y, r9.xyxx
mov r5.z, r10.xxyx
mov r5.w, r8.xxxz
mov r6.x, r9.zxxx
mov r6.y, r10.xzxx
mov r6.z, r1.x
mov r6.w, r1.xxxy
mov r1.x, r1.zxxx
mul r0.w, r6.z, r0.w
mul r1.y, r6.w, r5.x
add r0.w, r0.w, r1.y
mul r1.y, r1.x, r5.w
add r0.w, r0.w, r1.y
mul r1.y, r6.z, r1.w
mul r1.z, r6.w, r5.y
add r1.y, r1.y, r1.z
mul r1.z, r1.x, r6.x
add r1.y, r1.y, r1.z
mul r1.z, r6.z, r2.w
mul r1.w, r6.w, r5.z
add r1.z, r1.z, r1.w
mul r1.x, r1.x, r6.y
add r1.x, r1.z, r1.x
mov r1.z, l(0.00000000e+00)
mov r5.x, r0.w
mov r0.w, l(1.40129846e-45)
mov r5.y, r1.y
mov r0.w, l(2.80259693e-45)
mov r5.z, r1.x
mov r1.xyz, r5.xyzx
dp3 r0.w, r1.xyzx, r1.xyzx
rsq r0.w, r0.w
mov r5.xyz, r0.wwwx
mul r1.xyz, r5.xyzx, r1.xyzx
dp3 r0.w, r2.xyzx, r1.xyzx
mov r0.w, -r0.w
mov r1.x, l(7.50000000e-01)
max r0.w, r0.w, r1.x
mul r1.xyzw, r12.xyzw, r3.xyzw
mov r2.xyzw, r0.z
mul r1.xyzw, r1.xyzw, r2.xyzw
mov r2.xyzw, r0.w
mul r1.xyzw, r1.xyzw, r2.xyzw
mov o0.xyzw, r4.xyzw
mov o1.xy, r0.xyxx
mov o2.xyzw, r1.xyzw
ret
