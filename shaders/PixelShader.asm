// PixelShader.hlsl (ps_4_0), compiled by Wine 8.0 d3dcompiler_47: 6 instructions
ps_4_0
dcl_sampler s0
dcl_resource_texture2d(float,float,float,float) t0
dcl_input_ps linear v1.xy
dcl_input_ps linear v2.xyzw
dcl_output o0.xyzw
dcl_temps 2
mov r0.xyzw, v2.xyzw
mov r1.xy, v1.xyxx
sample r1.xyzw, r1.xyxx, t0.xyzw, s0
mul r0.xyzw, r1.xyzw, r0.xyzw
mov o0.xyzw, r0.xyzw
ret
