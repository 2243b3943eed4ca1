// VertexShader.hlsl (vs_4_0), compiled by vkd3d-shader 2.1 (Debian 2.1+ds-1): 89 instructions, 3 temporaries
vs_4_0
dcl_constantBuffer cb0[2], immediateIndexed
dcl_constantBuffer cb1[13], immediateIndexed
dcl_output_siv o0.xyzw, position
dcl_output o1.xy
dcl_output o2.xyzw
dcl_input v0.xyz
dcl_input v1.xyz
dcl_input v2.xy
dcl_temps 3
mul r0.x, v0.x, cb1[8].x
mul r0.y, v0.y, cb1[8].y
add r0.x, r0.x, r0.y
mul r0.y, v0.z, cb1[8].z
add r0.x, r0.x, r0.y
add r0.x, r0.x, cb1[8].w
mul r0.y, v0.x, cb1[9].x
mul r0.z, v0.y, cb1[9].y
add r0.y, r0.y, r0.z
mul r0.z, v0.z, cb1[9].z
add r0.y, r0.y, r0.z
add r0.y, r0.y, cb1[9].w
mul r0.z, v0.x, cb1[10].x
mul r0.w, v0.y, cb1[10].y
add r0.z, r0.z, r0.w
mul r0.w, v0.z, cb1[10].z
add r0.z, r0.z, r0.w
add r0.z, r0.z, cb1[10].w
mul r0.w, v0.x, cb1[11].x
mul r1.x, v0.y, cb1[11].y
add r0.w, r0.w, r1.x
mul r1.x, v0.z, cb1[11].z
add r0.w, r0.w, r1.x
add r0.w, r0.w, cb1[11].w
mov r1.x, r0.x
mov r1.y, r0.y
mov r1.z, r0.z
mov r1.w, r0.w
mov o0.xyzw, r1.xyzw
mul r0.x, v0.x, cb1[0].x
mul r0.y, v0.y, cb1[0].y
add r0.x, r0.x, r0.y
mul r0.y, v0.z, cb1[0].z
add r0.x, r0.x, r0.y
add r0.x, r0.x, cb1[0].w
mul r0.y, v0.x, cb1[1].x
mul r0.z, v0.y, cb1[1].y
add r0.y, r0.y, r0.z
mul r0.z, v0.z, cb1[1].z
add r0.y, r0.y, r0.z
add r0.y, r0.y, cb1[1].w
mul r0.z, v0.x, cb1[2].x
mul r0.w, v0.y, cb1[2].y
add r0.z, r0.z, r0.w
mul r0.w, v0.z, cb1[2].z
add r0.z, r0.z, r0.w
add r0.z, r0.z, cb1[2].w
mov r1.x, r0.x
mov r1.y, r0.y
mov r1.z, r0.z
mov r0.xyz, r1.xyzx
dp3 r0.x, r0.xyzx, r0.xyzx
sqrt r0.x, r0.x
mov r0.yzw, r1.xxyz
dp3 r1.x, r0.yzwy, r0.yzwy
rsq r1.x, r1.x
mul r0.yzw, r1.x, r0.xyzw
mul r0.x, r0.x, l(7.69230798e-02)
min r0.x, r0.x, l(1.00000000e+00)
add r0.x, -r0.x, l(1.00000000e+00)
mul r1.x, v1.x, cb1[0].x
mul r1.y, v1.y, cb1[0].y
add r1.x, r1.x, r1.y
mul r1.y, v1.z, cb1[0].z
add r1.x, r1.x, r1.y
mul r1.y, v1.x, cb1[1].x
mul r1.z, v1.y, cb1[1].y
add r1.y, r1.y, r1.z
mul r1.z, v1.z, cb1[1].z
add r1.y, r1.y, r1.z
mul r1.z, v1.x, cb1[2].x
mul r1.w, v1.y, cb1[2].y
add r1.z, r1.z, r1.w
mul r1.w, v1.z, cb1[2].z
add r1.z, r1.z, r1.w
mov r2.x, r1.x
mov r2.y, r1.y
mov r2.z, r1.z
mov r1.xyz, r2.xyzx
dp3 r1.w, r1.xyzx, r1.xyzx
rsq r1.w, r1.w
mul r1.xyz, r1.w, r1.xyzx
dp3 r0.y, r0.yzwy, r1.xyzx
max r0.y, -r0.y, l(7.50000000e-01)
mul r1.xyzw, cb0[0].xyzw, cb1[12].xyzw
mul r1.xyzw, r1.xyzw, r0.x
mul o2.xyzw, r1.xyzw, r0.y
mov o1.xy, v2.xyxx
ret
